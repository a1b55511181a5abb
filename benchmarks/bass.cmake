orvantis_add_benchmark(orvantis_bass_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/bass/BassAlgorithmBenchmarks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlgorithmRequestBenchmark.cpp
    DEPENDS orvantis_algorithms orvantis_core_engines)
