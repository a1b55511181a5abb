#pragma once

#include "transcriber/TranscriberModels.h"

#include <memory>

class BasicPitch;
class Resampler;

/** The audio-to-MIDI transcriber the main plug-in carries: the transcriber core (feature model and
    network) and the resampling stage. This version builds it and keeps it idle: no operation hands
    it audio. */
class AudioTranscriber
{
public:
    /** Builds the core from the models and the resampling stage in its initial state; throws
        (Ort::Exception, the JSON parser's exception or std::runtime_error, all std::exception)
        when a model cannot be loaded. */
    explicit AudioTranscriber (const TranscriberModels& models = TranscriberModels::embedded());

    /** Releases the resampling stage, then the core. */
    ~AudioTranscriber();

    BasicPitch& getBasicPitch() noexcept { return *basicPitch; }
    Resampler& getResampler() noexcept { return *resampler; }

private:
    std::unique_ptr<BasicPitch> basicPitch;
    std::unique_ptr<Resampler> resampler;
};
