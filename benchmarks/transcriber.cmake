orvantis_add_benchmark(orvantis_transcriber_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/transcriber/TranscriberBenchmarks.cpp
    DEPENDS orvantis_transcriber)
