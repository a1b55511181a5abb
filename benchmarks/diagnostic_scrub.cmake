# The diagnostic archive's log scrub: linear in the log's length, flat in the number of secrets.
orvantis_add_benchmark(orvantis_diagnostic_scrub_benchmarks
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiagnosticScrubBenchmarks.cpp
    DEPENDS orvantis_ui)
