#pragma once

#include <cstddef>

/** The bytes of one model file. */
struct ModelBytes
{
    const char* data = nullptr;
    size_t size = 0;
};

/** The five model files the transcriber is built from: the four networks of BasicPitchCNN and the
    ORT-format feature model of Features. */
struct TranscriberModels
{
    ModelBytes contour;
    ModelBytes note;
    ModelBytes onsetInput;
    ModelBytes onsetOutput;
    ModelBytes features;

    /** The models compiled into the plug-in ("cnn_contour_model_json", "cnn_note_model_json",
        "cnn_onset_1_model_json", "cnn_onset_2_model_json", "features_model_ort"). */
    static TranscriberModels embedded() noexcept;
};
