orvantis_add_benchmark(orvantis_harmony_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/harmony/HarmonyBenchmarks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlgorithmRequestBenchmark.cpp
    DEPENDS orvantis_algorithms orvantis_core_engines)
