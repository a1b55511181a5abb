orvantis_add_benchmark(orvantis_easy_tab_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/easy/EasyTabBenchmarks.cpp
    DEPENDS orvantis_ui)
