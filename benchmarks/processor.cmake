orvantis_add_benchmark(orvantis_processor_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorBenchmarks.cpp
    DEPENDS orvantis_core orvantis_registry)
