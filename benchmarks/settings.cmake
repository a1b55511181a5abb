orvantis_add_benchmark(orvantis_settings_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsBenchmarks.cpp
    DEPENDS orvantis_settings)
