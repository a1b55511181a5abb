/*
 * Stretches or compresses a MIDI file in time by multiplying its tick positions and note lengths
 * by one factor. The factor is read from the parameters, checked against the allowed list and
 * turned into the label of the result. Each track is then converted to a pattern, scaled and
 * converted back. Rounding can make notes collide or run past the end, so the scaling finishes
 * with steps that shorten them.
 */
#include "algorithms/bass/ShrinkExpandAlgorithm.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "settings/OVLogger.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/bass/ShrinkExpandFactors.h"
#include "platform/SafeNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace
{
const juce::Identifier expansionFactorKey ("expansionFactor");

/** x rounded half away from zero, kept inside the 32-bit range. */
int scaledTick (int tick, double factor) noexcept
{
    const auto value = std::round ((double) tick * factor);
    // The limit is applied while the value is still a double, because converting a double outside
    // the int range is undefined.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
}

double parseFactorText (const juce::String& text)
{
    auto trimmed = text.trim();

    // The suffix is optional and may be upper or lower case, so "2x", "2X" and "2" read alike.
    if (trimmed.endsWithIgnoreCase ("x"))
        trimmed = trimmed.dropLastCharacters (1);

    return orvantis::readDouble (trimmed);
}

bool isAllowed (double factor) noexcept
{
    // The comparison uses a tolerance because a factor that was parsed or calculated need not
    // equal the listed double exactly.
    for (auto allowed : ShrinkExpandFactors::allowed())
        if (std::abs (factor - allowed) < ShrinkExpandFactors::tolerance)
            return true;

    return false;
}

/** For every note, the nearest later start of its key at least two ticks away: a repetition one
    tick later, or at the same tick, leaves the note as it is. */
void endBeforeRepetitions (std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    std::map<std::pair<int, int>, std::vector<int>> startsByKey;

    for (const auto& note : notes)
        startsByKey[{ note.channel, note.pitch }].push_back (note.startTick);

    // The binary search below needs ascending starts, and the notes may arrive in another order.
    for (auto& entry : startsByKey)
        std::sort (entry.second.begin(), entry.second.end());

    for (auto& note : notes)
    {
        const auto& starts = startsByKey[{ note.channel, note.pitch }];
        // The sum is made in 64 bits because scaledTick can return the largest int, and adding 2
        // to that would overflow.
        const auto earliest = (juce::int64) note.startTick + 2;
        const auto next = std::lower_bound (starts.begin(), starts.end(), earliest,
                                            [] (int start, juce::int64 value) { return (juce::int64) start < value; });

        if (next == starts.end())
            continue;

        // One tick is left free so that the note ends before its key starts again. With starts at
        // 100 and 160 the gap is 59, so a length of 80 becomes 59 and the note ends at 159.
        const auto gap = (juce::int64) *next - note.startTick - 1;

        if (gap > 0 && gap < note.durationTicks)
            note.durationTicks = (int) gap;
    }
}
} // namespace

double ShrinkExpandAlgorithm::readFactor (const juce::var& values)
{
    // Absent or empty input leaves 1.0, which then has to pass the same check as any other factor.
    double factor = 1.0;
    juce::String factorText;

    // The value may be a bare text, a bare number or an object holding the factor. Text from the
    // first and last forms goes through the same parser.
    if (values.isString())
        factorText = values.toString();
    else if (values.isDouble() || values.isInt() || values.isInt64())
        factor = (double) values;
    else if (values.isObject() && values.hasProperty (expansionFactorKey))
        factorText = values[expansionFactorKey].toString();

    if (factorText.isNotEmpty())
        factor = parseFactorText (factorText);

    return isAllowed (factor) ? factor : ShrinkExpandFactors::fallback;
}

juce::String ShrinkExpandAlgorithm::labelFor (double factor)
{
    // The point is replaced so that the label has no dot in it: 0.5 gives "0_5x".
    return juce::String (factor).replace (".", "_") + "x";
}

// The order matters here. Starts and the track length must be scaled before the durations are
// trimmed, because both trimming steps measure against the new positions.
void ShrinkExpandAlgorithm::scalePattern (MidiAlgorithms::MidiPattern& pattern, double factor)
{
    for (auto& note : pattern.notes)
        note.startTick = scaledTick (note.startTick, factor);

    for (auto& tempo : pattern.tempoEvents)
        tempo.tick = scaledTick (tempo.tick, factor);

    for (auto& signature : pattern.timeSignatures)
        signature.tick = scaledTick (signature.tick, factor);

    for (auto& controller : pattern.controlChanges)
        controller.tick = scaledTick (controller.tick, factor);

    pattern.lengthTicks = scaledTick (pattern.lengthTicks, factor);

    // Rounding may reduce a short note to nothing, as with 1 tick at a factor of 0.25, so each
    // note keeps at least one tick.
    for (auto& note : pattern.notes)
        note.durationTicks = juce::jmax (1, scaledTick (note.durationTicks, factor));

    endBeforeRepetitions (pattern.notes);

    // Start, duration and length are rounded separately, so a compressed note can pass the end. At
    // 0.5 a note at 1 lasting 3 in a track of 4 becomes start 2 * 0.5 = 1, duration 2 and length
    // 2, and is cut to 1 tick. A note starting at the end still keeps one tick.
    if (factor < 1.0)
        for (auto& note : pattern.notes)
            if ((juce::int64) note.startTick + note.durationTicks > pattern.lengthTicks)
                note.durationTicks = (int) juce::jmax ((juce::int64) 1, (juce::int64) pattern.lengthTicks - note.startTick);
}

std::vector<BaseAlgorithm::Result> ShrinkExpandAlgorithm::process (const juce::File& inputMidiFile,
                                                                   const juce::File& outputDir,
                                                                   const Parameters& params,
                                                                   int variationCount)
{
    const auto factor = readFactor (params.values);
    const auto label = labelFor (factor);

    OVLogger::getInstance()->logDebug ("ShrinkExpand: Processing " + inputMidiFile.getFileName() + " with factor "
                             + juce::String (factor) + "x" + " variations=" + juce::String (variationCount));

    // The list holds exactly one result whatever variation count was asked for, since the scaling
    // has no random part and the count is only logged.
    return { VariantRunner::guarded (label, { "Exception: ", "ShrinkExpand error: " }, [&]
    {
        const auto rewrite = [factor] (const juce::MidiMessageSequence& track, int trackIndex, int ticksPerQuarter)
        {
            // A sequence is returned for every track, even one without notes, because its tempo
            // and time-signature events must move along with the music of the other tracks.
            return std::optional<juce::MidiMessageSequence> (scaledTrack (track, trackIndex, ticksPerQuarter, factor));
        };

        return VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), label,
                                                 { "Failed to create output file" }, rewrite);
    }) };
}

juce::MidiMessageSequence ShrinkExpandAlgorithm::scaledTrack (const juce::MidiMessageSequence& track,
                                                              int trackIndex,
                                                              int ticksPerQuarter,
                                                              double factor)
{
    auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

    if (! pattern.notes.empty())
    {
        // Bars are counted as four quarters whatever the time signature. The figure is used only
        // in the log message.
        const auto bars = pattern.lengthTicks / (4.0 * ticksPerQuarter);
        OVLogger::getInstance()->logInfo ("ShrinkExpand Track " + juce::String (trackIndex) + ": " + juce::String (bars, 1)
                                + juce::String (juce::CharPointer_UTF8 (" bars \xe2\x86\x92 ")) + juce::String (bars * factor, 1) + " bars");
    }

    scalePattern (pattern, factor);
    return MidiAlgorithms::MidiConverter::toJuce (pattern);
}
