orvantis_add_benchmark(orvantis_melody_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/melody/MelodyAlgorithmBenchmarks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlgorithmRequestBenchmark.cpp
    DEPENDS orvantis_algorithms orvantis_core_engines)
