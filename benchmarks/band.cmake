orvantis_add_benchmark(orvantis_band_benchmarks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/band/BandBenchmarks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlgorithmRequestBenchmark.cpp
    DEPENDS orvantis_algorithms orvantis_core_engines)
