orvantis_add_benchmark(orvantis_chordfit_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChordFitBenchmarks.cpp
    DEPENDS orvantis_ui)
