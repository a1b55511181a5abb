/*
 * Builds a stand-alone generation for the UI benchmarks, with a fresh id on every call, so two
 * built from equal arguments still count as different.
 */
#include "BenchmarkGenerations.h"

namespace orvantis::benchmarks
{
Generation benchmarkGeneration (const juce::String& type, const juce::String& algorithm, int index, const std::function<int (int)>& pitchOf)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = type + " " + juce::String (index) + ".mid";
    generation.transformationType = type;
    generation.algorithmName = algorithm;
    for (int n = 0; n < 32; ++n)
    {
        // A sixteenth at 44.1 kHz and 120 BPM is 5512.5 samples, truncated here.
        const auto start = n * 5512;
        const auto pitch = pitchOf (n);
        generation.midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), start);
        generation.midi.addEvent (juce::MidiMessage::noteOff (1, pitch), start + 5000);
    }
    return generation;
}
} // namespace orvantis::benchmarks
