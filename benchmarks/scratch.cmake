orvantis_add_benchmark(orvantis_scratch_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScratchBenchmarks.cpp
    DEPENDS orvantis_ui)
