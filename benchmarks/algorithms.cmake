orvantis_add_benchmark(orvantis_toolkit_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolkitBenchmarks.cpp
    DEPENDS orvantis_algorithms)

# Every registered algorithm on the densest inputs within the bar cap (built by the tests' own
# generator, so the benchmark and the regression tests run the same files).
orvantis_add_benchmark(orvantis_long_input_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LongInputBenchmarks.cpp
        ${PROJECT_SOURCE_DIR}/tests/helpers/LongInputs.cpp
    DEPENDS orvantis_algorithms)
target_include_directories(orvantis_long_input_benchmarks PRIVATE ${PROJECT_SOURCE_DIR}/tests)
