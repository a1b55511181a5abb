/*
 * Lays MIDI clips of different lengths and sample rates over one shared window. The merge first
 * takes the window from the longest loop, then handles the clips in turn: events are moved to the
 * target rate, and one shifted copy per pass goes into a common buffer. Nothing is kept between
 * calls.
 */
#include "core/processor/LiveLoopMerger.h"

#include <cmath>

int LiveLoopMerger::repeatsFor (double windowSeconds, double loopSeconds) noexcept
{
    // The negated comparison catches NaN as well as zero and negative lengths.
    if (! (loopSeconds > 0.0))
        return 1;

    // An 8 s window over a 3 s loop gives 2.67, so 3 passes, the last running past the window.
    return juce::jmax (1, (int) std::round (windowSeconds / loopSeconds));
}

void LiveLoopMerger::convertRate (const juce::MidiBuffer& source, double fromRate, double toRate, juce::MidiBuffer& result)
{
    result.clear();

    const bool convert = fromRate > 0.0 && toRate > 0.0 && std::abs (fromRate - toRate) > 1.0e-9;
    const double ratio = convert ? toRate / fromRate : 1.0;

    for (const auto metadata : source)
    {
        const auto position = convert ? (int) std::llround (metadata.samplePosition * ratio) : metadata.samplePosition;
        result.addEvent (metadata.data, metadata.numBytes, position);
    }
}

LiveLoopMerger::Result LiveLoopMerger::merge (const std::vector<Clip>& clips, double sampleRate)
{
    Result result;

    // A clip without MIDI still counts here, so it can lengthen the window though it adds no
    // events.
    for (const auto& clip : clips)
        if (clip.loopLengthSeconds > 0.0)
            result.windowSeconds = juce::jmax (result.windowSeconds, clip.loopLengthSeconds);

    if (result.windowSeconds <= 0.0)
        return result;

    juce::MidiBuffer converted;

    for (const auto& clip : clips)
    {
        if (clip.midi == nullptr || ! (clip.loopLengthSeconds > 0.0))
            continue;

        const auto loopSamples = std::llround (clip.loopLengthSeconds * sampleRate);
        if (loopSamples <= 0)
            continue;

        convertRate (*clip.midi, clip.sampleRate, sampleRate, converted);
        const int repeats = repeatsFor (result.windowSeconds, clip.loopLengthSeconds);

        for (int pass = 0; pass < repeats; ++pass)
            for (const auto metadata : converted)
                result.midi.addEvent (metadata.data, metadata.numBytes, (int) (metadata.samplePosition + pass * loopSamples));
    }

    return result;
}
