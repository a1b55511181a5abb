#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** The resampling stage that brings captured audio to the feature model's rate. No operation of
    this version uses it: it keeps its initial state, a ratio of 1, an empty buffer, two channels
    and no per-channel interpolators. */
class Resampler
{
public:
    Resampler() = default;
    ~Resampler();

    double getRatio() const noexcept { return ratio; }
    int getNumChannels() const noexcept { return numChannels; }
    int getQuality() const noexcept { return quality; }
    size_t getNumInterpolators() const noexcept { return channels.size(); }

private:
    /** One channel's interpolator and its scratch memory. */
    struct Channel
    {
        std::shared_ptr<juce::LagrangeInterpolator> interpolator;
        juce::HeapBlock<float> scratch;
    };

    double ratio = 1.0;
    juce::AudioBuffer<float> buffer;
    int numChannels = 2;
    int quality = 2;
    std::vector<Channel> channels;
};
