orvantis_add_benchmark(orvantis_receiver_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiverBenchmarks.cpp
    DEPENDS orvantis_receiver)
