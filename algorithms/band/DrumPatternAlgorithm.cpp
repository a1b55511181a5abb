/*
 * Turns a genre's stored step patterns into drum track files, one per requested variation. For
 * each variation, process seeds a generator and runs generateDrumPattern, which reads the input
 * for its resolution and length, lets buildHits lay out the notes and passes the pattern to
 * BandTrackFiles. The input's notes do not choose the hits. Pattern choice, thinning and velocity
 * share one generator, so adding or moving a draw changes what the later draws decide.
 */
#include "algorithms/band/DrumPatternAlgorithm.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/band/BandParameters.h"
#include "algorithms/band/BandTrackFiles.h"
#include "algorithms/common/VariantRunner.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <cmath>

namespace
{
const juce::Identifier genreKey ("genre"), numBarsKey ("numBars"), densityKey ("drumDensity"), presetKey ("drumPreset");
const juce::String trackLabel ("Drums");

/** The largest event time of the file, whole ticks. */
juce::int64 lastEventTick (const juce::MidiFile& midi)
{
    // Starting at 0 lets a file without events reach barsCovering as 0, which yields one bar.
    juce::int64 last = 0;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            last = juce::jmax (last, (juce::int64) holder->message.getTimeStamp());

    return last;
}

/** True when the first track holds nothing but, at most, its end. */
bool firstTrackIsEmpty (const juce::MidiFile& midi)
{
    if (midi.getNumTracks() == 0)
        return true;

    for (const auto* holder : *midi.getTrack (0))
        if (! holder->message.isEndOfTrackMetaEvent())
            return false;

    return true;
}

// Shifts a velocity by a few steps either way. The cast cuts towards zero: for velocity 100, u =
// 0.95 gives 4.5, so 104, and u = 0.05 gives 96. The lower limit is 1 because a MIDI note-on of
// velocity 0 counts as a note-off.
int humanised (int velocity, double u) noexcept
{
    const auto value = velocity + (int) ((u - 0.5) * 10.0);
    return juce::jlimit (1, 127, value);
}
} // namespace

DrumPatternAlgorithm::Settings DrumPatternAlgorithm::readSettings (const juce::var& values)
{
    Settings settings;
    settings.genreText = BandParameters::text (values, genreKey, settings.genreText);
    settings.genre = MusicGenre::genreFromString (settings.genreText);
    // 0 or less becomes 0, which generateDrumPattern takes as the input's own length.
    settings.numBars = BandParameters::clampBars (BandParameters::integer (values, numBarsKey, 0));
    settings.density = juce::jlimit (0, 100, BandParameters::integer (values, densityKey, 100));
    settings.preset = BandParameters::text (values, presetKey, {});
    return settings;
}

std::array<int, DrumPatternLibrary::numInstruments> DrumPatternAlgorithm::mappedNotes()
{
    std::array<int, DrumPatternLibrary::numInstruments> notes {};
    auto* store = SettingsManager::getInstance();

    // Index k is the instrument number that buildHits uses, so the order must match the pattern
    // table's.
    for (size_t k = 0; k < notes.size(); ++k)
        notes[k] = store->getAlgorithmIntParam ("drumMapping", DrumPatternLibrary::instNames[k], DrumPatternLibrary::GM_NOTE[k]);

    return notes;
}

juce::uint64 DrumPatternAlgorithm::variantSeed (const juce::File& inputMidiFile, juce::uint64 runSeed, int index) const
{
    // A run seed of 0 means none was set; the seed is then made from the input path and file tag.
    if (runSeed != 0)
        return MidiAlgorithms::variantSeed64 (runSeed, (juce::uint64) index);

    return MidiAlgorithms::variantSeed32 (MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag()), (juce::uint64) index);
}

std::vector<BaseAlgorithm::Result> DrumPatternAlgorithm::process (const juce::File& inputMidiFile,
                                                                  const juce::File& outputDir,
                                                                  const Parameters& params,
                                                                  int variationCount)
{
    const auto settings = readSettings (params.values);

    OVLogger::getInstance()->logDebug ("DrumPattern: genre=" + settings.genreText + " density=" + juce::String (settings.density)
                                       + " preset=" + (settings.preset.isEmpty() ? juce::String ("none") : settings.preset)
                                       + " variations=" + juce::String (variationCount));

    std::vector<Result> results;

    for (int i = 0; i < variationCount; ++i)
    {
        // A fresh generator per variation keeps its draws independent of how many the earlier ones
        // used.
        MidiAlgorithms::RandomGenerator random (variantSeed (inputMidiFile, params.seed, i));
        auto result = VariantRunner::guarded (trackLabel, { "Exception: ", {} }, [&]
        {
            return generateDrumPattern (inputMidiFile, outputDir, settings, random);
        });

        // One variation keeps the plain label "Drums"; two become "Drums1" and "Drums2".
        if (variationCount != 1)
            result.variantLabel = trackLabel + juce::String (i + 1);

        results.push_back (result);
    }

    return results;
}

std::vector<MidiAlgorithms::NoteEvent> DrumPatternAlgorithm::buildHits (const Settings& settings,
                                                                        int bars,
                                                                        int ticksPerQuarter,
                                                                        const std::array<int, DrumPatternLibrary::numInstruments>& notes,
                                                                        MidiAlgorithms::RandomGenerator& random)
{
    using namespace DrumPatternLibrary;

    const auto barTicks = 4 * ticksPerQuarter;
    // A step is a sixteenth: 480 ticks per quarter note give 120. Below 4 ticks the division gives
    // 0, and the function returns no hits.
    const auto step = ticksPerQuarter / 4;
    const auto length = bars * barTicks;
    const auto mask = activeInstruments (settings.genre, settings.preset);
    // A preset switches thinning off, so its hits sound even at density 0.
    const auto thinning = settings.density < 100 && settings.preset.isEmpty();
    const auto keep = settings.density / 100.0;
    std::vector<MidiAlgorithms::NoteEvent> hits;

    if (step <= 0)
        return hits;

    for (int k = 0; k < numInstruments; ++k)
    {
        const auto& list = kPatternTable[(size_t) settings.genre][(size_t) k];

        if ((mask & (1u << k)) == 0 || list.entries == nullptr || list.count <= 0)
            continue;

        // Scales the draw to an index: 0.7 with 3 entries gives 2.1, so 2. The remainder keeps the
        // index in range should the draw be 1.
        const auto choice = (int) (random.next() * list.count) % list.count;
        const auto& velocities = list.entries[choice].velocities;
        // From density 20 up the kick is never thinned; at 19 it is thinned like the rest.
        const auto protectedKick = k == Kick && settings.density >= 20;
        // The crash sounds in the first bar only.
        const auto barCount = k == Crash ? juce::jmin (1, bars) : bars;

        for (int b = 0; b < barCount; ++b)
        {
            for (int s = 0; s < stepsPerBar; ++s)
            {
                const auto velocity = (int) velocities[(size_t) s];
                const auto tick = b * barTicks + s * step;

                if (velocity == 0)
                    continue;

                // At density 30, keep is 0.3: a draw of 0.45 drops the hit, 0.2 keeps it. The
                // order of the tests matters, since a hit exempt from thinning takes no draw here
                // and leaves the generator's sequence alone.
                if (thinning && ! protectedKick && random.next() > keep)
                    continue;

                if (tick >= length)
                    break;

                hits.push_back ({ notes[(size_t) k], tick, step, humanised (velocity, random.next()), drumChannel });
            }
        }
    }

    // Hits were gathered instrument by instrument, so they need ordering by time.
    BandTrackFiles::sortByStart (hits);
    return hits;
}

BaseAlgorithm::Result DrumPatternAlgorithm::generateDrumPattern (const juce::File& inputMidiFile,
                                                                 const juce::File& outputDir,
                                                                 const Settings& settings,
                                                                 MidiAlgorithms::RandomGenerator& random) const
{
    Result result;
    result.variantLabel = trackLabel;

    const auto input = AlgorithmFileIO::read (inputMidiFile);

    if (! input.wasRead())
    {
        result.errorMessage = input.error == "Failed to parse MIDI file" ? juce::String ("Failed to parse source MIDI") : input.error;
        return result;
    }

    const auto q = input.ticksPerQuarter;
    // The last event of any kind counts, not just notes: with q = 480, one at tick 2000 gives 2
    // bars.
    const auto bars = settings.numBars > 0 ? settings.numBars : BandParameters::barsCovering (lastEventTick (input.midi), 4 * q);

    OVLogger::getInstance()->logDebug ("DrumPattern: " + juce::String (bars) + " bars (param=" + juce::String (settings.numBars)
                                       + "), ppq=" + juce::String (q));

    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = buildHits (settings, bars, q, mappedNotes(), random);
    // The length is whole bars, even if the last hit ends earlier.
    pattern.lengthTicks = bars * 4 * q;
    pattern.ticksPerQuarter = q;
    pattern.hasDrums = true;

    if (firstTrackIsEmpty (input.midi))
        pattern.tempoEvents.push_back ({ 0, 120.0 });

    if (BandTrackFiles::writePattern (pattern, input, inputMidiFile, outputDir, getFileTag(), trackLabel, result))
        OVLogger::getInstance()->logDebug ("DrumPattern: Generated " + juce::String ((int) pattern.notes.size()) + " events");

    return result;
}
