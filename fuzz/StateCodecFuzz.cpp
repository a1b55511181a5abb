// The main plug-in's state decoder on any bytes a host may hand back: nothing it reads may crash,
// hang or reach the engines malformed, and what it reads must write and read back unchanged.
#include "FuzzSupport.h"

#include "algorithms/toolkit/MidiByteRules.h"
#include "core/processor/PluginStateCodec.h"

namespace
{
constexpr double sampleRate = 44100.0;

void checkMidi (const juce::MidiBuffer& midi)
{
    if (! MidiByteRules::allWellFormed (midi))
        orvantis::fuzz::fail ("a decoded buffer holds a malformed MIDI message");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    const auto state = PluginStateCodec::read (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()), sampleRate);
    if (! state.has_value())
        return 0;

    checkMidi (state->take);
    for (const auto& generation : state->generations)
        checkMidi (generation.midi);

    juce::MemoryBlock first, second;
    PluginStateCodec::write (*state, sampleRate, first);

    const auto again = PluginStateCodec::read (first.getData(), (int) first.getSize(), sampleRate);
    if (! again.has_value())
        orvantis::fuzz::fail ("a state written by the codec does not read back");

    PluginStateCodec::write (*again, sampleRate, second);
    if (first != second)
        orvantis::fuzz::fail ("a state does not write the same after reading it back");

    return 0;
}
