orvantis_add_benchmark(orvantis_processor_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ProcessorBenchmarks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeapCallCounter.cpp
    DEPENDS orvantis_core orvantis_registry)
