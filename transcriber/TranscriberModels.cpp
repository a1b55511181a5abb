/*
 * Hands out the addresses and sizes of the model files compiled into the binary; the bytes
 * themselves are not copied.
 */
#include "transcriber/TranscriberModels.h"

#include <BinaryData.h>

TranscriberModels TranscriberModels::embedded() noexcept
{
    // The order must follow the members of TranscriberModels: all five have the same type, so a
    // swapped pair would still compile.
    return { { BinaryData::cnn_contour_model_json, (size_t) BinaryData::cnn_contour_model_jsonSize },
             { BinaryData::cnn_note_model_json, (size_t) BinaryData::cnn_note_model_jsonSize },
             { BinaryData::cnn_onset_1_model_json, (size_t) BinaryData::cnn_onset_1_model_jsonSize },
             { BinaryData::cnn_onset_2_model_json, (size_t) BinaryData::cnn_onset_2_model_jsonSize },
             { BinaryData::features_model_ort, (size_t) BinaryData::features_model_ortSize } };
}
