orvantis_add_benchmark(orvantis_harmony_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/harmony/HarmonyBenchmarks.cpp
    DEPENDS orvantis_algorithms)
