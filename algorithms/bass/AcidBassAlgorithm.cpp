/*
 * Turns the melodic and chordal tracks of a MIDI file into acid bass lines, one output per
 * variation. The settings are read once per request; each variation then gets its own random
 * generator and rewrites the file track by track. For each track the code rounds the length to
 * bars, settles a chord context and leaves the notes themselves to AcidLineGenerator. The list of
 * used pattern names is the one thing passed on from variation to variation, so their order
 * matters.
 */
#include "algorithms/bass/AcidBassAlgorithm.h"

#include "algorithms/bass/AcidLineGenerator.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
const juce::Identifier melodySourceKey ("melodySource"), accentPatternKey ("accentPattern"), slideAmountKey ("slideAmount"),
    noteDensityKey ("noteDensity"), precomputedChordsKey ("precomputedChords"), chordTempoKey ("chordTempo");

const juce::String variantLabelBase ("Acid");

int pitchClass (int value) noexcept
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 11.
    return ((value % 12) + 12) % 12;
}

std::vector<AcidBassAlgorithm::PrecomputedChord> readChords (const juce::var& chords)
{
    std::vector<AcidBassAlgorithm::PrecomputedChord> result;

    for (const auto& chord : ParameterReader::suppliedChords (chords))
        result.push_back ({ pitchClass (chord.root), chord.type, chord.startTime, chord.endTime });

    // Time order matters later: the line starts from the first chord's root, and where spans
    // overlap the earlier entry wins. The stable sort keeps the supplied order for equal start
    // times.
    std::stable_sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return result;
}

std::vector<AcidBassAlgorithm::ChordInfo> suppliedContext (const AcidBassAlgorithm::AcidParams& params, int ticksPerQuarter)
{
    std::vector<AcidBassAlgorithm::ChordInfo> context;
    // Supplied times are in seconds, so they are converted at the chords' own tempo and not at one
    // taken from the track.
    const auto ticksPerSecond = ParameterReader::ticksPerSecond (params.chordTempo, ticksPerQuarter);

    for (const auto& chord : params.precomputedChords)
        context.push_back ({ chord.root, chord.type,
                             ParameterReader::secondsToTicksTruncated (chord.startTime, ticksPerSecond, ticksPerQuarter),
                             ParameterReader::secondsToTicksTruncated (chord.endTime, ticksPerSecond, ticksPerQuarter) });

    return context;
}

/** One chord per bar: the pitch class that starts most often in it (the lowest on a tie; 0 for a
    bar in which nothing starts). The starts are counted bar by bar in one pass over the notes, not
    one pass per bar (bars times notes across a long input). */
std::vector<AcidBassAlgorithm::ChordInfo> inferredContext (const std::vector<MidiAlgorithms::NoteEvent>& notes, int lengthTicks, int bar)
{
    std::vector<AcidBassAlgorithm::ChordInfo> context;
    // `bar` must be positive since it divides here and below. Only whole bars are counted, and
    // notes starting after the last one are ignored.
    const auto bars = juce::jmax (0, lengthTicks / bar);
    // The arrays start out zeroed, which the counting below relies on.
    std::vector<std::array<int, 12>> counts ((size_t) bars);

    for (const auto& note : notes)
        if (note.startTick >= 0 && note.startTick / bar < bars)
            ++counts[(size_t) (note.startTick / bar)][(size_t) pitchClass (note.pitch)];

    for (int b = 0; b < bars; ++b)
    {
        const auto& starts = counts[(size_t) b];
        // max_element returns the first of equal counts, which gives both the lowest class on a
        // tie and 0 for a bar without starts.
        const auto root = (int) (std::max_element (starts.begin(), starts.end()) - starts.begin());
        context.push_back ({ root, "Major", b * bar, b * bar + bar });
    }

    return context;
}
} // namespace

AcidBassAlgorithm::AcidParams AcidBassAlgorithm::readParams (const juce::var& values)
{
    // Keys that are not given keep the defaults of the AcidParams fields.
    AcidParams params;
    const auto given = [&values] (const juce::Identifier& key) { return ParameterReader::isGiven (values, key); };

    if (given (melodySourceKey))
        params.melodySource = values[melodySourceKey].toString();

    if (given (accentPatternKey))
        params.accentPattern = values[accentPatternKey].toString();

    if (given (slideAmountKey))
        params.slideAmount = juce::jlimit (0, 100, (int) values[slideAmountKey]);

    // The fallback of 0.5 equals the field's default, and the clamp comes last so that it covers
    // whatever number results.
    if (given (noteDensityKey))
        params.noteDensity =
            juce::jlimit (0.0, 1.0, ParameterReader::finiteOr (ParameterReader::leadingNumber (values[noteDensityKey]), 0.5));

    if (given (precomputedChordsKey))
    {
        // The tempo is read only along with chords. Without them it stays 0, which does no harm
        // because suppliedContext runs only for a non-empty chord list.
        params.chordTempo = given (chordTempoKey) ? ParameterReader::finiteOr ((double) values[chordTempoKey], 120.0) : 120.0;
        params.precomputedChords = readChords (values[precomputedChordsKey]);
        OVLogger::getInstance()->logDebug ("AcidBass: Loaded " + juce::String ((int) params.precomputedChords.size())
                                           + " precomputed chord segments");
    }

    return params;
}

int AcidBassAlgorithm::roundUpToBar (int lengthTicks, int ticksPerQuarter) noexcept
{
    // The 64-bit type keeps the rounding sum below from overflowing, and the minimum of 1 avoids a
    // division by zero.
    const auto bar = (juce::int64) juce::jmax (1, 4 * ticksPerQuarter);
    // Adding bar - 1 before dividing rounds up: with 480 ticks per quarter a bar is 1920, so 2000
    // becomes 3840 while 1920 stays 1920.
    const auto rounded = (((juce::int64) juce::jmax (0, lengthTicks) + bar - 1) / bar) * bar;

    // An input whose notes all start and end at tick 0 still gets one bar of line.
    return (int) juce::jlimit (bar, (juce::int64) std::numeric_limits<int>::max() / 2, rounded);
}

std::vector<AcidBassAlgorithm::ChordInfo> AcidBassAlgorithm::buildChordContext (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                int lengthTicks, int ticksPerQuarter,
                                                                                const AcidParams& params)
{
    std::vector<ChordInfo> context;

    if (! params.precomputedChords.empty())
    {
        context = suppliedContext (params, ticksPerQuarter);
        OVLogger::getInstance()->logDebug ("AcidBass: Using " + juce::String ((int) context.size()) + " precomputed chord segments");
    }

    // Reached when no chords were supplied. If the notes pass as a progression but detection finds
    // no segment, the per-bar inference is not tried and the single chord at the end takes over.
    if (context.empty() && MidiAlgorithms::ChordDetector::isChordProgression (notes, ticksPerQuarter))
    {
        for (const auto& segment : MidiAlgorithms::ChordDetector::detect (notes, ticksPerQuarter, lengthTicks))
            context.push_back ({ segment.root, segment.quality, segment.startTick, segment.endTick });

        OVLogger::getInstance()->logDebug ("AcidBass: Input detected as chords, found " + juce::String ((int) context.size()) + " chords");
    }
    else if (context.empty())
    {
        context = inferredContext (notes, lengthTicks, 4 * ticksPerQuarter);
        OVLogger::getInstance()->logDebug ("AcidBass: Input detected as melody, inferred " + juce::String ((int) context.size())
                                           + " chords");
    }

    // The result is never empty, which the generator needs: for an empty context it returns no
    // notes at all. The first note's pitch class serves as the root.
    if (context.empty())
        context.push_back ({ notes.empty() ? 0 : pitchClass (notes.front().pitch), "Major", 0, lengthTicks });

    return context;
}

juce::uint64 AcidBassAlgorithm::variantSeed (const juce::File& inputMidiFile, juce::uint64 runSeed, int index) const
{
    // A run seed makes the variants repeatable. With 0, a base seed is made anew on each call, so
    // the variants do not share one base.
    if (runSeed != 0)
        return MidiAlgorithms::variantSeed64 (runSeed, (juce::uint64) index);

    return MidiAlgorithms::variantSeed32 (MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag()), (juce::uint64) index);
}

std::vector<BaseAlgorithm::Result> AcidBassAlgorithm::process (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                               const Parameters& params, int variationCount)
{
    const auto acidParams = readParams (params.values);

    OVLogger::getInstance()->logDebug ("AcidBass: Processing " + inputMidiFile.getFileName() + " melody=" + acidParams.melodySource
                                       + " accent=" + acidParams.accentPattern + " slide=" + juce::String (acidParams.slideAmount) + "%"
                                       + " density=" + juce::String (acidParams.noteDensity, 2)
                                       + " variations=" + juce::String (variationCount));

    // Lives for the whole request, so the patterns taken by one variation are avoided by the next.
    juce::StringArray usedPatternNames;
    std::vector<Result> results;

    for (int i = 0; i < variationCount; ++i)
    {
        // With a generator of its own, a variation's draws do not depend on how many numbers the
        // earlier ones used. Its choice of pattern still does, through the used names.
        MidiAlgorithms::RandomGenerator random (variantSeed (inputMidiFile, params.seed, i));
        auto result = processAcidBass (inputMidiFile, outputDir, acidParams, random, usedPatternNames);

        // A single result keeps the label without a number that processAcidBass gave it.
        if (variationCount != 1)
            result.variantLabel = variantLabelBase + juce::String (i + 1);

        results.push_back (result);
    }

    return results;
}

BaseAlgorithm::Result AcidBassAlgorithm::processAcidBass (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                          const AcidParams& params, MidiAlgorithms::RandomGenerator& random,
                                                          juce::StringArray& usedPatternNames) const
{
    return VariantRunner::guarded (variantLabelBase, { "Exception: ", {} },
                                   [&]
                                   {
                                       // The tracks of a variation draw from one generator in
                                       // turn, so a change to an earlier track's draws also
                                       // changes the later lines.
                                       const auto rewrite = [&] (const juce::MidiMessageSequence& track, int, int ticksPerQuarter)
                                       { return acidTrack (track, ticksPerQuarter, params, random, usedPatternNames); };

                                       auto result = VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), variantLabelBase,
                                                                                   { "Failed to create output file" }, rewrite);

                                       if (result.success)
                                           OVLogger::getInstance()->logDebug ("AcidBass: Created "
                                                                              + juce::File (result.outputFile).getFileName());

                                       return result;
                                   });
}

std::optional<juce::MidiMessageSequence> AcidBassAlgorithm::acidTrack (const juce::MidiMessageSequence& track, int ticksPerQuarter,
                                                                       const AcidParams& params, MidiAlgorithms::RandomGenerator& random,
                                                                       juce::StringArray& usedPatternNames)
{
    auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

    // Returning nothing leaves the track as it is. It also ensures that the chord context is built
    // from at least one note.
    if (pattern.hasDrums || pattern.notes.empty())
        return std::nullopt;

    const auto length = roundUpToBar (pattern.lengthTicks, ticksPerQuarter);
    // The context must be built before the next line overwrites the source notes it is derived
    // from.
    const auto context = buildChordContext (pattern.notes, length, ticksPerQuarter, params);
    pattern.notes = AcidLineGenerator::generate (context, length, ticksPerQuarter, params, random, usedPatternNames);
    // The pattern takes the rounded length, so its end matches the bars the line was generated
    // for.
    pattern.lengthTicks = length;
    return MidiAlgorithms::MidiConverter::toJuce (pattern);
}
