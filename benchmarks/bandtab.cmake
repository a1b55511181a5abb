# The Band tab's request builder: the parameter object of one click on Generate.
orvantis_add_benchmark(orvantis_band_tab_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bandtab/BandTabBenchmarks.cpp
    DEPENDS orvantis_ui)
