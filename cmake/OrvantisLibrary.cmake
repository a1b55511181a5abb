# orvantis_add_library(<name> [GUI] FOLDERS ... SOURCES ... [DEPENDS ...]): one static library of
# the system's own code, compiled once and linked by the plug-ins, the tests and the benchmarks.
# GUI marks a library of windows: it compiles with JUCE's GUI headers precompiled, an engine
# library with the engine's only.
#
# A library exposes only its own folders: each is linked into an include tree of the library's own
# (build/include/<name>/<folder>), so headers keep their paths from the project root
# ("core/engines/PlaybackEngine.h") while a library sees only its own headers and those of the
# libraries it links. An include that runs up a layer therefore fails to compile;
# scripts/check-layering.py names the layers between folders of one library as well.
function(orvantis_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "FOLDERS;SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_FOLDERS)
        message(FATAL_ERROR "orvantis_add_library(${name}): name the folders it exposes (FOLDERS)")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    set(include_root "${CMAKE_BINARY_DIR}/include/${name}")
    foreach(folder IN LISTS ARG_FOLDERS)
        set(link "${include_root}/${folder}")
        get_filename_component(link_parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${link_parent}")
        if(NOT IS_SYMLINK "${link}")
            file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${name} PUBLIC "${include_root}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} orvantis_juce)
    target_compile_options(${name} PRIVATE ${ORVANTIS_WARNING_FLAGS})
    target_compile_definitions(${name} PUBLIC
        ORVANTIS_VERSION_STRING="${PROJECT_VERSION}"
        ORVANTIS_SERVICE_BASE_URL="${ORVANTIS_SERVICE_BASE_URL}"
        ORVANTIS_DOWNLOAD_BASE_URL="${ORVANTIS_DOWNLOAD_BASE_URL}"
        ORVANTIS_WEBSITE_URL="${ORVANTIS_WEBSITE_URL}")
    if(ARG_GUI)
        orvantis_use_pch(${name} orvantis_pch_gui)
    else()
        orvantis_use_pch(${name} orvantis_pch_engine)
    endif()
endfunction()
