#include "transcriber/Features.h"

#include "platform/ProcessEnvironment.h"

#include <array>

namespace
{
/** The bundled runtime starts its telemetry when its environment is created, and that start
    writes a device id and an event store under the user's cache folder
    ("Microsoft/DeveloperTools/.onnxruntime"), outside the suite's folders. Only its
    ORT_DISABLE_TELEMETRY variable, read at that moment, stops it: DisableTelemetryEvents needs
    an environment, so it comes too late for the files, and only stops the events after it. */
void keepRuntimeTelemetryOff()
{
    static const bool switchedOff = orvantis::platform::setProcessVariable ("ORT_DISABLE_TELEMETRY", "1");
    juce::ignoreUnused (switchedOff);
}
} // namespace

Features::Features (const ModelBytes& model)
{
    keepRuntimeTelemetryOff();
    sessionOptions = Ort::SessionOptions();
    env = Ort::Env (ORT_LOGGING_LEVEL_WARNING, "");
    env.DisableTelemetryEvents();
    runOptions = Ort::RunOptions();
    memoryInfo = Ort::MemoryInfo::CreateCpu (OrtDeviceAllocator, OrtMemTypeCPU);
    sessionOptions.SetInterOpNumThreads (1);
    sessionOptions.SetIntraOpNumThreads (1);
    session = Ort::Session (env, model.data, model.size, sessionOptions);
}

bool Features::computeFeatures (const std::vector<float>& window, std::vector<float>& features)
{
    if (window.size() != (size_t) windowSamples)
        return false;

    features.resize ((size_t) numFrames * frameSize);
    const std::array<int64_t, 3> inputShape { 1, windowSamples, 1 };
    const std::array<int64_t, 4> outputShape { 1, numFrames, 264, 8 };

    inputTensors.clear();
    outputTensors.clear();
    // The input tensor only reads the window; ONNX Runtime's API takes it as writable memory.
    inputTensors.push_back (Ort::Value::CreateTensor<float> (memoryInfo, const_cast<float*> (window.data()), window.size(),
                                                             inputShape.data(), inputShape.size()));
    outputTensors.push_back (
        Ort::Value::CreateTensor<float> (memoryInfo, features.data(), features.size(), outputShape.data(), outputShape.size()));

    session.Run (runOptions, &inputName, inputTensors.data(), 1, &outputName, outputTensors.data(), 1);
    inputTensors.clear();
    outputTensors.clear();
    return true;
}
