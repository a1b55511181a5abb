orvantis_add_benchmark(orvantis_ai_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AiBenchmarks.cpp
    DEPENDS orvantis_ai)
