orvantis_add_benchmark(orvantis_toolkit_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolkitBenchmarks.cpp
    DEPENDS orvantis_algorithms)
