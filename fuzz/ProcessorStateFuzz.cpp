// setStateInformation of a real main processor, then the blocks that play what it restored and
// the state written back: a corrupt project must not crash, hang or corrupt the host's memory.
#include "FuzzSupport.h"

#include "core/processor/PluginProcessor.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;

struct Host
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrvantisAudioProcessor> processor;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
};

Host* host = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    host = new Host();
    host->processor = std::make_unique<OrvantisAudioProcessor>();
    host->processor->prepareToPlay (sampleRate, blockSize);
    host->midi.ensureSize (4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    auto& processor = *host->processor;

    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    // The restored take and generations are what the audio thread meets next.
    for (int block = 0; block < 2; ++block)
    {
        host->midi.clear();
        processor.processBlock (host->audio, host->midi);
    }

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    return 0;
}
