# orvantis_generate_build_info(<output variable>): writes the one small source file that holds
# what the About page tells about this build (the version from VERSION with an optional suffix,
# the source revision and the time the build tree was configured) and names it in the variable.
#
# All three are read while CMake configures, and the file is rewritten only when one of them
# changed, so an incremental build never recompiles anything for them; a fresh configure
# recompiles this one file. SOURCE_DATE_EPOCH, when set, fixes the time for reproducible builds.

set(ORVANTIS_VERSION_SUFFIX "" CACHE STRING "Text after the version on the About page (\"-beta1\")")

function(orvantis_generate_build_info output_variable)
    set(ORVANTIS_BUILD_VERSION "${PROJECT_VERSION}${ORVANTIS_VERSION_SUFFIX}")

    set(ORVANTIS_BUILD_REVISION "unknown")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=8 HEAD
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                        OUTPUT_VARIABLE revision
                        OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET
                        RESULT_VARIABLE git_result)
        if(git_result EQUAL 0 AND revision MATCHES "^[0-9a-f]+$")
            set(ORVANTIS_BUILD_REVISION "${revision}")
        endif()
    endif()

    string(TIMESTAMP ORVANTIS_BUILD_TIME "%Y-%m-%d %H:%M:%S" UTC)

    set(generated "${CMAKE_BINARY_DIR}/generated/BuildInfo.cpp")
    configure_file("${PROJECT_SOURCE_DIR}/ui/settings/BuildInfo.cpp.in" "${generated}" @ONLY)
    set(${output_variable} "${generated}" PARENT_SCOPE)
endfunction()
