orvantis_add_benchmark(orvantis_ui_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBenchmarks.cpp
    DEPENDS orvantis_ui)

# Needs a screen (xvfb-run), so it has no short run in the test suite.
add_executable(orvantis_window_benchmarks ${CMAKE_CURRENT_LIST_DIR}/WindowBenchmarks.cpp)
find_package(X11 REQUIRED)
target_link_libraries(orvantis_window_benchmarks PRIVATE orvantis_ui orvantis_benchmark_support X11::X11)
target_compile_options(orvantis_window_benchmarks PRIVATE ${ORVANTIS_WARNING_FLAGS})
