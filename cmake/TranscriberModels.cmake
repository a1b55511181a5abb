# Converts the published model of the transcriber's network into the five files the plug-in
# embeds (four JSON networks and the ORT-format feature model), at configure time: the
# embedded-resource table is built from files that exist when CMake runs. The conversion runs again
# only when the converter or its input changes.
#
# Sets ORVANTIS_TRANSCRIBER_MODEL_FILES to the generated files.

set(orvantis_converter_dir "${PROJECT_SOURCE_DIR}/tools/transcriber-models")
set(orvantis_converter_inputs
    "${orvantis_converter_dir}/convert_models.py"
    "${orvantis_converter_dir}/tfjs_graph.py"
    "${orvantis_converter_dir}/OrtModelWriter.cpp"
    "${ORVANTIS_TRANSCRIBER_MODEL_DIR}/model/model.json"
    "${ORVANTIS_TRANSCRIBER_MODEL_DIR}/model/group1-shard1of1.bin"
    "${ORVANTIS_ONNXRUNTIME_LIBRARY}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orvantis_converter_inputs})

set(ORVANTIS_TRANSCRIBER_MODELS_DIR "${CMAKE_BINARY_DIR}/transcriber-models")
set(orvantis_model_names
    cnn_contour_model.json cnn_note_model.json cnn_onset_1_model.json cnn_onset_2_model.json features_model.ort)
set(ORVANTIS_TRANSCRIBER_MODEL_FILES)
foreach(name IN LISTS orvantis_model_names)
    list(APPEND ORVANTIS_TRANSCRIBER_MODEL_FILES "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/${name}")
endforeach()

set(orvantis_converter_key "")
foreach(input IN LISTS orvantis_converter_inputs)
    file(SHA256 "${input}" input_hash)
    string(APPEND orvantis_converter_key "${input_hash}")
endforeach()
string(SHA256 orvantis_converter_key "${orvantis_converter_key}")

set(orvantis_model_stamp "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/.converted")
set(orvantis_previous_key "")
if(EXISTS "${orvantis_model_stamp}")
    file(READ "${orvantis_model_stamp}" orvantis_previous_key)
endif()

if(NOT orvantis_previous_key STREQUAL orvantis_converter_key)
    # Debian's python3 carries python3-onnx and python3-numpy; another python3 earlier on the PATH
    # may not.
    find_program(ORVANTIS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(ORVANTIS_PYTHON NAMES python3 REQUIRED)
    execute_process(COMMAND "${ORVANTIS_PYTHON}" -c "import numpy, onnx" RESULT_VARIABLE python_check)
    if(NOT python_check EQUAL 0)
        message(FATAL_ERROR "${ORVANTIS_PYTHON} lacks numpy or onnx; run scripts/install-dependencies.sh")
    endif()

    message(STATUS "Converting the transcriber's models into ${ORVANTIS_TRANSCRIBER_MODELS_DIR}")
    file(REMOVE_RECURSE "${ORVANTIS_TRANSCRIBER_MODELS_DIR}")
    file(MAKE_DIRECTORY "${ORVANTIS_TRANSCRIBER_MODELS_DIR}")
    execute_process(
        COMMAND "${ORVANTIS_PYTHON}" "${orvantis_converter_dir}/convert_models.py"
                "${ORVANTIS_TRANSCRIBER_MODEL_DIR}/model" "${ORVANTIS_TRANSCRIBER_MODELS_DIR}"
        RESULT_VARIABLE convert_result)
    if(NOT convert_result EQUAL 0)
        message(FATAL_ERROR "Converting the transcriber's models failed")
    endif()

    set(writer_dir "${CMAKE_BINARY_DIR}/transcriber-models-writer")
    try_compile(writer_built "${writer_dir}"
        SOURCES "${orvantis_converter_dir}/OrtModelWriter.cpp"
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${ORVANTIS_ONNXRUNTIME_DIR}/include"
        LINK_LIBRARIES "${ORVANTIS_ONNXRUNTIME_LIBRARY}"
        CXX_STANDARD 17
        COPY_FILE "${writer_dir}/OrtModelWriter"
        OUTPUT_VARIABLE writer_output)
    if(NOT writer_built)
        message(FATAL_ERROR "Building OrtModelWriter failed:\n${writer_output}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${ORVANTIS_ONNXRUNTIME_DIR}/lib" "ORT_DISABLE_TELEMETRY=1"
                "${writer_dir}/OrtModelWriter"
                "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/features_model.onnx"
                "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/features_model.ort"
        RESULT_VARIABLE writer_result)
    if(NOT writer_result EQUAL 0)
        message(FATAL_ERROR "Writing the ORT-format feature model failed")
    endif()
    file(REMOVE "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/features_model.onnx")

    # The models are derived from Apache-2.0 licensed weights: their notice travels with them.
    configure_file("${PROJECT_SOURCE_DIR}/resources/models/NOTICE" "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/NOTICE" COPYONLY)
    configure_file("${ORVANTIS_TRANSCRIBER_MODEL_DIR}/LICENSE" "${ORVANTIS_TRANSCRIBER_MODELS_DIR}/LICENSE" COPYONLY)
    file(WRITE "${orvantis_model_stamp}" "${orvantis_converter_key}")
endif()
