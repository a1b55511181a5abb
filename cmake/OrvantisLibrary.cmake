# orvantis_add_library(<name> SOURCES ... [DEPENDS ...]): one static library of the system's own
# code, compiled once and linked by the plug-ins, the tests and the benchmarks.
function(orvantis_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} orvantis_juce)
    target_compile_options(${name} PRIVATE ${ORVANTIS_WARNING_FLAGS})
    target_compile_definitions(${name} PUBLIC
        ORVANTIS_VERSION_STRING="${PROJECT_VERSION}"
        ORVANTIS_SERVICE_BASE_URL="${ORVANTIS_SERVICE_BASE_URL}"
        ORVANTIS_DOWNLOAD_BASE_URL="${ORVANTIS_DOWNLOAD_BASE_URL}"
        ORVANTIS_WEBSITE_URL="${ORVANTIS_WEBSITE_URL}")
endfunction()
