/*
 * Turns one loop of a clip into a buffer that fills a playback window by repeating the loop. The
 * arguments are checked first and lengths become whole samples at the target rate; then the loop's
 * events are filtered, rescaled and sorted once, and that list is copied for each pass with a
 * growing offset. Notes that the loop leaves sounding get an extra note-off before each repeat.
 * Errors come back as text in the result rather than as exceptions.
 */
#include "core/engines/LoopCanonicalization.h"

#include "core/engines/MidiBufferAppender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvantis
{
namespace
{
constexpr double minimumLoopSeconds = 0.05;
constexpr int numChannels = 16;
constexpr int numNotes = 128;

// One kept event with its sort keys: the time in target samples from the loop start, the priority
// at that instant, and its place in the source buffer.
struct FilteredEvent
{
    juce::MidiMessage message;
    int time = 0;
    int sourceIndex = 0;
    int priority = 1;
};

// Infinity and not-a-number are both refused here, before they can reach a division or an integer
// conversion.
bool isPositiveFinite (double value) noexcept
{
    return value > 0.0 && std::isfinite (value);
}

// Together these two sort a note-on with velocity 0 among the releases, as MIDI running status
// uses it.
bool isNoteOnWithVelocity (const juce::MidiMessage& m) noexcept { return m.isNoteOn (false); }
bool isNoteRelease (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

/** At one instant: note-offs first, then everything else, then note-ons. */
int priorityOf (const juce::MidiMessage& m) noexcept
{
    if (isNoteRelease (m))
        return 0;
    return isNoteOnWithVelocity (m) ? 2 : 1;
}

LoopCanonicalizeResult failure (const char* reason)
{
    LoopCanonicalizeResult result;
    result.error = reason;
    return result;
}

std::vector<FilteredEvent> filterRegion (const juce::MidiBuffer& midi, double sourceRate, double targetRate,
                                         double loopStartSeconds, double loopEndSeconds, int loopSamples)
{
    // Bounds stay doubles: a far-off loop start must not overflow an integer conversion.
    const auto regionStart = std::round (sourceRate * loopStartSeconds);
    const auto regionEnd = std::round (sourceRate * loopEndSeconds);

    std::vector<FilteredEvent> kept;
    int index = 0;

    for (const auto metadata : midi)
    {
        // Counted before the filter, so skipped events use up an index too; only the relative
        // order matters.
        const auto sourceIndex = index++;
        const auto t = (double) metadata.samplePosition;
        auto message = metadata.getMessage();

        // Note-offs lying exactly on the loop end belong to the loop, note-ons there do not.
        const bool inside = t >= regionStart && (isNoteOnWithVelocity (message) ? t < regionEnd : t <= regionEnd);
        if (! inside)
            continue;

        // From 48000 to 44100 with a loop start of 1 s, sample 72000 lies at 1.5 s and becomes 0.5
        // * 44100 = 22050.
        const auto target = std::round ((t / sourceRate - loopStartSeconds) * targetRate);
        // Both loop bounds are rounded separately from the event times, so a result can fall just
        // outside the loop; the clamp brings it back.
        const auto time = (int) juce::jlimit (0.0, (double) loopSamples, target);
        kept.push_back ({ message, time, sourceIndex, priorityOf (message) });
    }

    return kept;
}

/** Notes the loop leaves sounding, once per unsounded note-on, in channel and note order. */
std::vector<std::pair<int, int>> danglingNotes (const std::vector<FilteredEvent>& events)
{
    int open[numChannels][numNotes] {};

    for (const auto& e : events)
    {
        auto& count = open[e.message.getChannel() - 1][e.message.getNoteNumber()];

        // Note-ons are counted, not flagged: two note-ons and one note-off of the same pitch leave
        // one entry. A release without an open note is ignored, so the count does not go below
        // zero.
        if (isNoteOnWithVelocity (e.message))
            ++count;
        else if (isNoteRelease (e.message) && count > 0)
            --count;
    }

    std::vector<std::pair<int, int>> notes;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
            for (int i = 0; i < open[channel][note]; ++i)
                notes.emplace_back (channel + 1, note);

    return notes;
}
} // namespace

LoopCanonicalizeResult canonicalizeLoopForPlayback (const juce::MidiBuffer& midi,
                                                    double sourceSampleRate,
                                                    double targetSampleRate,
                                                    double loopStartSeconds,
                                                    double loopEndSeconds,
                                                    double windowSeconds,
                                                    int maxRepeats)
{
    if (! isPositiveFinite (sourceSampleRate))
        return failure ("invalid sourceSampleRate");
    if (! isPositiveFinite (targetSampleRate))
        return failure ("invalid targetSampleRate");
    if (! std::isfinite (loopStartSeconds) || ! std::isfinite (loopEndSeconds))
        return failure ("non-finite loop bounds");
    // The negated comparison also refuses an end that lies before the start.
    if (! (loopEndSeconds - loopStartSeconds >= minimumLoopSeconds))
        return failure ("loop too short to tile");
    if (! isPositiveFinite (windowSeconds))
        return failure ("invalid windowSeconds");

    // Rounded once to whole samples, so every pass has the same length and the passes do not drift
    // against each other.
    const auto loopLength = std::round ((loopEndSeconds - loopStartSeconds) * targetSampleRate);
    const auto windowLength = std::round (targetSampleRate * windowSeconds);

    if (! (loopLength > 0.0 && windowLength > 0.0))
        return failure ("computed zero samples");

    // Sample positions are ints: a window beyond that range cannot be played.
    constexpr auto largestPosition = (double) std::numeric_limits<int>::max();
    if (windowLength > largestPosition)
        return failure ("invalid windowSeconds");

    LoopCanonicalizeResult result;
    result.windowSamples = (int) windowLength;
    result.loopSamples = (int) std::min (loopLength, largestPosition);
    // A 2 s loop in a 5 s window at 44100 is 220500 / 88200 = 2.5, so 3 passes, the last one cut
    // off. Both lengths are at least 1 and the window fits an int, so the count fits one too.
    const auto repeats = std::ceil (windowLength / loopLength);
    result.repeats = (int) repeats;

    // Checked before any event is copied. Unlike the earlier failures, this result still carries
    // the window, loop and repeat numbers.
    if (repeats > (double) maxRepeats)
    {
        result.error = "repeats exceed cap";
        return result;
    }

    // Offsets are computed in 64 bits, because a pass's offset plus an event time can exceed the
    // int range before it is compared with the window.
    const auto L = (juce::int64) result.loopSamples;
    const auto W = (juce::int64) result.windowSamples;

    auto events = filterRegion (midi, sourceSampleRate, targetSampleRate, loopStartSeconds, loopEndSeconds, result.loopSamples);
    const auto dangling = danglingNotes (events);

    std::sort (events.begin(), events.end(), [] (const FilteredEvent& a, const FilteredEvent& b)
    {
        // A note-off comes before a note-on at the same time, otherwise a repeated pitch would be
        // silenced as it starts. The source index settles the remaining ties, since std::sort does
        // not keep the order of equal elements.
        if (a.time != b.time) return a.time < b.time;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.sourceIndex < b.sourceIndex;
    });

    // Room for every pass up front, so tiling never regrows the buffer.
    constexpr int bytesPerShortEvent = 9;
    result.midi.ensureSize ((size_t) ((events.size() + dangling.size()) * (size_t) result.repeats * bytesPerShortEvent));

    MidiBufferAppender out (result.midi, 0);

    for (int pass = 0; pass < result.repeats; ++pass)
    {
        const auto offset = (juce::int64) pass * L;
        if (offset >= W)
            break;

        if (pass > 0)
        {
            for (const auto& [channel, note] : dangling)
            {
                // One sample before the new pass, so the note has ended when the loop starts again
                // and may strike the same pitch: for an 88200-sample loop, at 88199 and 176399.
                out.add (juce::MidiMessage::noteOff (channel, note), (int) (offset - 1));
                ++result.boundaryNoteOffs;
            }
        }

        for (const auto& e : events)
        {
            const auto time = (juce::int64) e.time + offset;
            // The events are sorted by time, so the rest of the pass lies past the window too. An
            // event exactly on the window's end is left out.
            if (time >= W)
                break;

            out.add (e.message, (int) time);
            ++result.eventsCopied;
        }
    }

    result.success = true;
    return result;
}
} // namespace orvantis
