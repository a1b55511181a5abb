orvantis_add_benchmark(orvantis_band_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/band/BandBenchmarks.cpp
    DEPENDS orvantis_algorithms)
