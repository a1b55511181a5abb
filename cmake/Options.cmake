set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Every static library ends up inside a shared VST3 bundle, which exports only its VST3 entry
# points.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(ORVANTIS_BUILD_TESTS "Build the test suite" ON)
option(ORVANTIS_BUILD_BENCHMARKS "Build the benchmarks" ON)
option(ORVANTIS_COPY_PLUGINS "Copy the built bundles into ~/.vst3 after each build" OFF)

# The maker's hosts are build settings; every network client reads them from one place.
set(ORVANTIS_SERVICE_BASE_URL "https://ai.orvantis.invalid" CACHE STRING "Base address of the hosted AI service")
set(ORVANTIS_DOWNLOAD_BASE_URL "https://downloads.orvantis.invalid" CACHE STRING "Base address of the update check")
set(ORVANTIS_WEBSITE_URL "https://orvantis.invalid" CACHE STRING "The product's web site")
set(ORVANTIS_CONTACT_EMAIL "hello@orvantis.invalid" CACHE STRING "The address users are invited to write to")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Our own code builds without warnings. GCC 12 reports a dangling pointer inside JUCE's
# ListenerList::call (an iterator it registers and removes again within the call), instantiated in
# our files: it stays a warning there, since the code is the framework's.
set(ORVANTIS_WARNING_FLAGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND ORVANTIS_WARNING_FLAGS -Wno-error=dangling-pointer)
endif()

# Sanitizer builds: a list of address, undefined and thread. Everything, JUCE included, is built
# with them, so a report points at the line that misbehaved.
set(ORVANTIS_SANITIZERS "" CACHE STRING "Sanitizers to build with (a list of address, undefined, thread)")
if(ORVANTIS_SANITIZERS)
    list(JOIN ORVANTIS_SANITIZERS "," orvantis_sanitizer_list)
    add_compile_options(-fsanitize=${orvantis_sanitizer_list} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${orvantis_sanitizer_list})
    if("undefined" IN_LIST ORVANTIS_SANITIZERS)
        # A report fails the test that caused it instead of scrolling past.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The instrumentation makes GCC guess at uninitialised members inside the standard
        # library's std::regex, and GCC's thread checker cannot see fences (the rings' fences pair
        # with atomics it does see): both stay warnings in these builds.
        list(APPEND ORVANTIS_WARNING_FLAGS -Wno-error=maybe-uninitialized -Wno-error=tsan)
    endif()
endif()

# libFuzzer targets (fuzz/): clang only. Every library is instrumented for coverage, so the
# fuzzers see into the code they drive; the targets link libFuzzer's main.
option(ORVANTIS_BUILD_FUZZERS "Build the libFuzzer targets (clang)" OFF)
if(ORVANTIS_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVANTIS_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
