orvantis_add_benchmark(orvantis_views_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewsBenchmarks.cpp
    DEPENDS orvantis_ui)

orvantis_add_benchmark(orvantis_long_clip_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LongClipPaintBenchmarks.cpp
    DEPENDS orvantis_ui)
