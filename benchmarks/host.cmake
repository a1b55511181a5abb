# The master against an empty plug-in, and the effect receiver, through JUCE's VST3 hosting. The
# empty plug-in is built only here, beside the benchmarks, and never installed.
if(TARGET orvantis_juce_host)
    juce_add_plugin(OrvantisEmptyReference
        PRODUCT_NAME "Orvantis Empty Reference"
        PLUGIN_NAME "Orvantis Empty Reference"
        COMPANY_NAME "Orvantis"
        BUNDLE_ID com.orvantis.emptyreference
        VERSION "${PROJECT_VERSION}"
        PLUGIN_MANUFACTURER_CODE Halv
        PLUGIN_CODE OvEr
        FORMATS VST3
        IS_SYNTH TRUE
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES Instrument Synth
        COPY_PLUGIN_AFTER_BUILD FALSE)
    target_sources(OrvantisEmptyReference PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host/EmptyReferencePlugin.cpp)
    target_compile_options(OrvantisEmptyReference PRIVATE ${ORVANTIS_WARNING_FLAGS})
    target_link_libraries(OrvantisEmptyReference PRIVATE orvantis_juce)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(OrvantisEmptyReference_VST3 PRIVATE "LINKER:--exclude-libs,ALL")
    endif()

    # The host links JUCE with its VST3 hosting, so it has a support library of its own.
    add_library(orvantis_benchmark_support_host STATIC AllocationCounter.cpp BackgroundLoad.cpp BenchmarkMain.cpp)
    target_include_directories(orvantis_benchmark_support_host PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(orvantis_benchmark_support_host PUBLIC benchmark::benchmark orvantis_juce_host)

    add_executable(orvantis_host_benchmarks ${CMAKE_CURRENT_LIST_DIR}/host/HostBenchmarks.cpp)
    target_link_libraries(orvantis_host_benchmarks PRIVATE orvantis_juce_host benchmark::benchmark
                          orvantis_benchmark_support_host)
    target_compile_options(orvantis_host_benchmarks PRIVATE ${ORVANTIS_WARNING_FLAGS})
    target_compile_definitions(orvantis_host_benchmarks PRIVATE
        ORVANTIS_MASTER_BUNDLE="$<TARGET_FILE_DIR:OrvantisMaster_VST3>/../.."
        ORVANTIS_EMPTY_REFERENCE_BUNDLE="$<TARGET_FILE_DIR:OrvantisEmptyReference_VST3>/../.."
        ORVANTIS_RECEIVER_FX_BUNDLE="$<TARGET_FILE_DIR:OrvantisReceiverFx_VST3>/../..")
    add_dependencies(orvantis_host_benchmarks OrvantisMaster_VST3 OrvantisEmptyReference_VST3 OrvantisReceiverFx_VST3)
    find_package(X11 REQUIRED)
    target_link_libraries(orvantis_host_benchmarks PRIVATE X11::X11)

    # The master with everything playing is reached as a producer reaches it, through its window
    # with the host tests' clicks and drops, so that comparison is built with the tests.
    if(TARGET orvantis_host_window)
        target_link_libraries(orvantis_host_benchmarks PRIVATE orvantis_host_window)
        target_compile_definitions(orvantis_host_benchmarks PRIVATE ORVANTIS_HOST_WINDOW=1)
    endif()
endif()
