orvantis_add_benchmark(orvantis_core_engine_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/CoreEngineBenchmarks.cpp
    DEPENDS orvantis_core_engines)
