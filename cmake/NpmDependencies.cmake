# The two npm packages the transcriber is built from, fetched and checked by
# scripts/fetch-npm-dependencies.sh into a folder outside the tree: ONNX Runtime's headers and
# library (imported here as orvantis::onnxruntime) and the published model of the network, which
# cmake/TranscriberModels.cmake converts.
set(ORVANTIS_ONNXRUNTIME_VERSION 0.4.9)
set(ORVANTIS_TRANSCRIBER_MODEL_VERSION 1.0.1)

if(DEFINED ENV{ORVANTIS_DEPS_DIR})
    set(orvantis_default_deps_dir "$ENV{ORVANTIS_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(orvantis_default_deps_dir "$ENV{XDG_CACHE_HOME}/orvantis-deps")
else()
    set(orvantis_default_deps_dir "$ENV{HOME}/.cache/orvantis-deps")
endif()
set(ORVANTIS_DEPS_DIR "${orvantis_default_deps_dir}" CACHE PATH "Where the npm dependencies are unpacked")

set(ORVANTIS_ONNXRUNTIME_DIR "${ORVANTIS_DEPS_DIR}/onnxruntime-${ORVANTIS_ONNXRUNTIME_VERSION}")
set(ORVANTIS_TRANSCRIBER_MODEL_DIR "${ORVANTIS_DEPS_DIR}/transcriber-model-${ORVANTIS_TRANSCRIBER_MODEL_VERSION}")

# The script does nothing when both are in place, so a build tree configured before the
# transcriber existed picks them up without a separate step.
if(NOT EXISTS "${ORVANTIS_ONNXRUNTIME_DIR}/.fetched" OR NOT EXISTS "${ORVANTIS_TRANSCRIBER_MODEL_DIR}/.fetched")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "ORVANTIS_DEPS_DIR=${ORVANTIS_DEPS_DIR}"
                "${PROJECT_SOURCE_DIR}/scripts/fetch-npm-dependencies.sh"
        RESULT_VARIABLE orvantis_fetch_result)
    if(NOT orvantis_fetch_result EQUAL 0)
        message(FATAL_ERROR "Fetching the transcriber's npm packages failed; run scripts/install-dependencies.sh")
    endif()
endif()

set(ORVANTIS_ONNXRUNTIME_LIBRARY "${ORVANTIS_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1")
add_library(orvantis_onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(orvantis_onnxruntime PROPERTIES
    IMPORTED_LOCATION "${ORVANTIS_ONNXRUNTIME_LIBRARY}"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ORVANTIS_ONNXRUNTIME_DIR}/include"
    INTERFACE_INCLUDE_DIRECTORIES "${ORVANTIS_ONNXRUNTIME_DIR}/include")
add_library(orvantis::onnxruntime ALIAS orvantis_onnxruntime)
