#pragma once

#include "transcriber/TranscriberModels.h"

#include <onnxruntime_cxx_api.h>

#include <vector>

/** The transcriber's front end: the ORT-format feature model run by ONNX Runtime, which turns one
    window of mono audio at 22050 Hz into frames of harmonic features (constant-Q transform,
    normalised log magnitude, harmonic stacking of 8 harmonics) for BasicPitchCNN.

    The session is limited to one thread between operators and one within an operator.
*/
class Features
{
public:
    static constexpr int sampleRate = 22050;
    static constexpr int windowSamples = 43844;
    static constexpr int numFrames = 172;
    static constexpr int frameSize = 264 * 8;

    /** Creates the session from the model bytes; throws Ort::Exception with ONNX Runtime's message
        when the model cannot be loaded. */
    explicit Features (const ModelBytes& model = TranscriberModels::embedded().features);

    /** Runs the model on one window of windowSamples samples and fills `features` with
        numFrames x frameSize values (frame-major). Returns false when the window has another
        length; throws Ort::Exception when the run fails. Allocates: not for the audio thread. */
    bool computeFeatures (const std::vector<float>& window, std::vector<float>& features);

private:
    std::vector<Ort::Value> inputTensors;
    std::vector<Ort::Value> outputTensors;
    const char* inputName = "input_1";
    const char* outputName = "harmonic_stacking";
    Ort::MemoryInfo memoryInfo { nullptr };
    Ort::SessionOptions sessionOptions { nullptr };
    Ort::Env env { nullptr };
    Ort::Session session { nullptr };
    Ort::RunOptions runOptions { nullptr };
};
