orvantis_add_benchmark(orvantis_ui_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBenchmarks.cpp
    DEPENDS orvantis_ui)
