# The AI tab's answer handling (the fence, the note list, the cleaning stages, the count check).
orvantis_add_benchmark(orvantis_ai_tab_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AITabBenchmarks.cpp
    DEPENDS orvantis_ui)
