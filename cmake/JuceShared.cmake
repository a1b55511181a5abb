# JUCE's modules are compiled once into a static library that every plug-in, test and benchmark
# links. The VST3 client wrapper is the only JUCE code compiled per plug-in (juce_add_plugin).
find_package(JUCE CONFIG REQUIRED)

set(ORVANTIS_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(ORVANTIS_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# orvantis_add_juce_library(<name> [HOSTING]): a static library holding the JUCE modules.
# Consumers get JUCE's include paths and definitions, not its sources.
function(orvantis_add_juce_library name)
    cmake_parse_arguments(ARG "HOSTING" "" "" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ORVANTIS_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags)
    set(hosting 0)
    if(ARG_HOSTING)
        set(hosting 1)
    endif()
    target_compile_definitions(${name} PUBLIC
        ${ORVANTIS_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=${hosting}
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0)
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_compile_options(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_OPTIONS>)
endfunction()

orvantis_add_juce_library(orvantis_juce)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANTIS_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(orvantis_juce PUBLIC PkgConfig::ORVANTIS_CURL)
# Debian's JUCE reads FLAC and Ogg Vorbis through the system's codec libraries.
pkg_check_modules(ORVANTIS_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
target_link_libraries(orvantis_juce PUBLIC PkgConfig::ORVANTIS_AUDIO_CODECS)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(orvantis_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Tests that load the built bundles need JUCE's VST3 hosting; the plug-ins do not.
if(ORVANTIS_BUILD_TESTS)
    orvantis_add_juce_library(orvantis_juce_host HOSTING)
    target_link_libraries(orvantis_juce_host PUBLIC PkgConfig::ORVANTIS_CURL PkgConfig::ORVANTIS_AUDIO_CODECS)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(orvantis_juce_host PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endif()

# JUCE 7.0.5's GIF decoder indexes its own table at -2 while it decodes the built-in dragging-hand
# cursor, which every window that shows that cursor on Linux does. The read stays inside the
# decoder's object, but the bounds check stops the sanitizer build there: the check is left out of
# that one JUCE module, and stays on for all of our own code.
if("undefined" IN_LIST ORVANTIS_SANITIZERS)
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()

# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping by value in every block
# (ClientBufferMapperData::setUpInputChannels), a heap allocation and free on the audio thread of
# any plug-in with an audio input; later JUCE releases take it by reference. A copy of that one
# header, with the reference applied from cmake/patches, is made in the build tree at configure
# time, the installed JUCE left as it is. Only the wrapper includes it, and the wrapper is the one
# JUCE source compiled per plug-in, so the copy goes first on that plug-in's wrapper target alone
# (orvantis_use_patched_vst3_wrapper); the shared JUCE library never sees it.
set(ORVANTIS_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(orvantis_vst3_common "juce_audio_processors/format_types/juce_VST3Common.h")
set(orvantis_vst3_common_patch "${PROJECT_SOURCE_DIR}/cmake/patches/juce_VST3Common-input-mapping-by-reference.patch")
find_program(ORVANTIS_PATCH_PROGRAM patch REQUIRED)

set(orvantis_patch_work "${CMAKE_BINARY_DIR}/juce-patched-work")
file(REMOVE_RECURSE "${orvantis_patch_work}")
file(MAKE_DIRECTORY "${orvantis_patch_work}/juce_audio_processors/format_types")
file(COPY_FILE "${JUCE_MODULES_DIR}/${orvantis_vst3_common}" "${orvantis_patch_work}/${orvantis_vst3_common}")
execute_process(
    COMMAND "${ORVANTIS_PATCH_PROGRAM}" --batch --forward --silent -p1 -i "${orvantis_vst3_common_patch}"
    WORKING_DIRECTORY "${orvantis_patch_work}"
    RESULT_VARIABLE orvantis_patch_result
    OUTPUT_VARIABLE orvantis_patch_output
    ERROR_VARIABLE orvantis_patch_output)
if(NOT orvantis_patch_result EQUAL 0)
    message(FATAL_ERROR "${orvantis_vst3_common_patch} does not apply to ${JUCE_MODULES_DIR}/${orvantis_vst3_common}:\n${orvantis_patch_output}")
endif()
# Copied only when it changed, so a new configure run rebuilds no wrapper for nothing.
file(MAKE_DIRECTORY "${ORVANTIS_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")
file(COPY_FILE "${orvantis_patch_work}/${orvantis_vst3_common}" "${ORVANTIS_PATCHED_JUCE_DIR}/${orvantis_vst3_common}" ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE "${orvantis_patch_work}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${orvantis_vst3_common_patch}" "${JUCE_MODULES_DIR}/${orvantis_vst3_common}")

# orvantis_use_patched_vst3_wrapper(<plug-in target>): its VST3 wrapper finds the patched header
# before JUCE's own.
function(orvantis_use_patched_vst3_wrapper target)
    target_include_directories(${target}_VST3 BEFORE PRIVATE "${ORVANTIS_PATCHED_JUCE_DIR}")
endfunction()
