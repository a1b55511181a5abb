# JUCE's module headers are about half of every file's compile time, so they are compiled once per
# kind of target and reused by all of that kind. Engine libraries see only the headers they may
# use (no GUI module); libraries and executables need separate copies because GCC keeps a
# precompiled header only for code built with the same -fpic/-fpie setting.
#
# GCC only: clang's fuzz build compiles the headers as before.
option(ORVANTIS_PRECOMPILED_HEADERS "Compile JUCE's headers once per kind of target (GCC)" ON)

set(ORVANTIS_USE_PCH OFF)
if(ORVANTIS_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(ORVANTIS_USE_PCH ON)
    # A header is kept only for code compiled with the same predefined macros. Some libraries get
    # -pthread (_REENTRANT) from the system libraries they link and some do not, so every target
    # compiles with it; JUCE needs the threads library on Linux anyway.
    add_compile_options(-pthread)
    # The compiler cache keeps results made with a precompiled header only when told it may.
    if(CMAKE_CXX_COMPILER_LAUNCHER)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${CMAKE_CXX_COMPILER_LAUNCHER})
        add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
    endif()
endif()

set(ORVANTIS_PCH_ENGINE_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>)

set(ORVANTIS_PCH_GUI_HEADERS
    ${ORVANTIS_PCH_ENGINE_HEADERS}
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <juce_gui_extra/juce_gui_extra.h>)

set(ORVANTIS_PCH_TEST_HEADERS
    ${ORVANTIS_PCH_GUI_HEADERS}
    <gtest/gtest.h>
    <gmock/gmock.h>)

# orvantis_add_pch(<name> [EXECUTABLE] LINK <libraries> HEADERS <headers>): an object library
# that only holds a precompiled header for other targets to reuse (orvantis_use_pch). It takes
# the compile settings of what it links, as its users do.
function(orvantis_add_pch name)
    cmake_parse_arguments(ARG "EXECUTABLE" "" "LINK;HEADERS" ${ARGN})
    if(NOT ORVANTIS_USE_PCH)
        return()
    endif()
    set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
    if(NOT EXISTS "${source}")
        file(WRITE "${source}" "// Holds the precompiled header of ${name}; nothing else.\n")
    endif()
    add_library(${name} OBJECT "${source}")
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    if(ARG_EXECUTABLE)
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${name} PRIVATE -fPIE)
    endif()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# orvantis_use_pch(<target> <pch>): <target> compiles with the precompiled header of <pch>.
function(orvantis_use_pch target pch)
    if(ORVANTIS_USE_PCH AND TARGET ${pch})
        target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
endfunction()

orvantis_add_pch(orvantis_pch_engine LINK orvantis_juce HEADERS ${ORVANTIS_PCH_ENGINE_HEADERS})
orvantis_add_pch(orvantis_pch_gui LINK orvantis_juce HEADERS ${ORVANTIS_PCH_GUI_HEADERS})
