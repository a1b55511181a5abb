orvantis_add_benchmark(orvantis_generations_table_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GenerationsTableBenchmarks.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchmarkGenerations.cpp
    DEPENDS orvantis_ui)

orvantis_add_benchmark(orvantis_generations_panel_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GenerationsPanelBenchmarks.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchmarkGenerations.cpp
    DEPENDS orvantis_ui)
