/*
 * Builds a five-part arrangement (original, counterpart, bass, motif, drums) from one MIDI phrase
 * by running other generators and collecting their files. A Request turns the raw parameters into
 * settled choices, and SubParameters builds the property object each generator is given. In loop
 * mode each part is one generator run, and the counterpart comes first because the bass or the
 * motif fallback may read its file. In song mode the generators run phase by phase, their notes
 * are shifted into five long tracks, and the intermediate files are deleted. A single track can
 * also be made again in either mode.
 */
#include "algorithms/band/ArrangerAlgorithm.h"

#include "algorithms/band/BandParameters.h"
#include "algorithms/band/BandTrackFiles.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/AlgorithmInputCache.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "platform/SafeFiles.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
const juce::Identifier inputTypeKey ("inputType"), genreKey ("genre"), energyKey ("energy"), numBarsKey ("numBars"),
    chordPatternKey ("chordPattern"), bassPatternKey ("bassPattern"), structureKey ("structure"), loopDurationKey ("loopDurationSeconds"),
    precomputedChordsKey ("precomputedChords"), chordTempoKey ("chordTempo");

// Added to the request's seed so that each part draws from a stream of its own. Song phases lie
// 1000 apart, more than the largest offset here, so phase 0's drums (500) and phase 1's bass draw
// (1042) do not meet. Changing a value changes what an existing seed produces.
constexpr juce::uint64 bassDrawOffset = 42, chordDrawOffset = 43, melodyOffset = 100, chordsOffset = 200, bassOffset = 300,
                       motifOffset = 400, drumsOffset = 500;

void logInfo (const juce::String& message)
{
    OVLogger::getInstance()->logInfo (message);
}

void logDebug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

/** A property object of a sub-run, filled key by key. */
struct SubParameters
{
    juce::DynamicObject::Ptr object { new juce::DynamicObject() };

    // Returns the object itself so that calls can be chained; setting a key twice keeps the later
    // value.
    SubParameters& set (const juce::Identifier& key, const juce::var& value)
    {
        object->setProperty (key, value);
        return *this;
    }

    /** Copies `key` from `source` when it is there. */
    SubParameters& copy (const juce::var& source, const juce::Identifier& key)
    {
        // An absent key stays absent in the sub-run's object instead of arriving as an empty
        // value.
        if (BandParameters::has (source, key))
            object->setProperty (key, source[key]);
        return *this;
    }

    /** The supplied chord spans with their tempo (120 when none is stored), when there are spans. */
    SubParameters& copyChords (const juce::var& source)
    {
        if (BandParameters::has (source, precomputedChordsKey))
        {
            set (precomputedChordsKey, source[precomputedChordsKey]);
            set (chordTempoKey, BandParameters::has (source, chordTempoKey) ? source[chordTempoKey] : juce::var (120.0));
        }
        return *this;
    }

    // The returned var shares the object and holds a reference to it, so it outlives a temporary
    // SubParameters; a later set() would show through it too.
    juce::var values() const { return juce::var (object.get()); }
};

// An empty or relative path gives the null File, which does not exist as a file. A failed result's
// empty path can therefore be passed on and caught by existsAsFile().
juce::File fileAt (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void deleteResultFile (const BaseAlgorithm::Result& result)
{
    if (result.outputFile.isNotEmpty())
        fileAt (result.outputFile).deleteFile();
}

// Leaves the output path unset, so later steps that look for this track's file find none.
BaseAlgorithm::Result failedTrack (const juce::String& label, const juce::String& message)
{
    BaseAlgorithm::Result result;
    result.variantLabel = label;
    result.errorMessage = message;
    return result;
}

juce::String complexityFor (const juce::String& genre)
{
    return genre.toLowerCase() == "trap" ? "triads" : "7ths";
}

// Rounds to the nearest integer and sends exact halves to the even neighbour: 62.5 gives 62 and
// 63.5 gives 64. Working from the floor keeps this true below zero, where -2.5 has floor -3 and
// fraction 0.5 and gives -2.
int roundHalfEven (double value)
{
    const auto floor = std::floor (value);
    const auto fraction = value - floor;

    if (fraction > 0.5)
        return (int) floor + 1;
    if (fraction < 0.5)
        return (int) floor;
    return (int) floor + (((juce::int64) floor % 2 != 0) ? 1 : 0);
}

// Each note is copied before it is moved, so the source stays at its own position and the same
// theme or input can be appended again for the next phase.
void appendShifted (MidiAlgorithms::MidiPattern& track, const std::vector<MidiAlgorithms::NoteEvent>& notes, int offset)
{
    for (auto note : notes)
    {
        note.startTick += offset;
        track.notes.push_back (note);
    }
}

/** Where the phrase ends: its last note's end, or its track's end when that lies later. */
juce::int64 phraseEnd (const MidiAlgorithms::MidiPattern& pattern)
{
    return juce::jmax ((juce::int64) pattern.lengthTicks, BandTrackFiles::latestNoteEnd (pattern.notes));
}

// Needs at least one note, since an empty list would divide zero by zero; the song checks for an
// empty theme first. Pitches 60 and 63 average 61.5 and give 62.
int roundedMeanPitch (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    double sum = 0.0;
    for (const auto& note : notes)
        sum += note.pitch;
    return roundHalfEven (sum / (double) notes.size());
}

/** The theme with every pitch mirrored around `axis`, kept to 36..96. */
std::vector<MidiAlgorithms::NoteEvent> mirroredTheme (std::vector<MidiAlgorithms::NoteEvent> notes, int axis)
{
    // With axis 64 a pitch of 67 becomes 61, as far below the axis as it was above. With axis 60 a
    // pitch of 100 would become 20 and is raised to 36.
    for (auto& note : notes)
        note.pitch = juce::jlimit (36, 96, 2 * axis - note.pitch);
    return notes;
}

// Runs the callable and turns a std::exception into a failed result under `label`, so callers get
// a result either way. The return type follows the callable: a single Result comes back as it is,
// a vector comes back holding just the failed entry. Exceptions of other types pass through.
template <typename Function> auto guardedRun (const juce::String& label, Function&& run) -> decltype (run())
{
    try
    {
        return run();
    }
    catch (const std::exception& e)
    {
        auto failed = failedTrack (label, "Exception: " + juce::String (e.what()));
        logDebug ("Arranger: " + failed.errorMessage);

        if constexpr (std::is_same_v<decltype (run()), BaseAlgorithm::Result>)
            return failed;
        else
            return { failed };
    }
}
} // namespace

/** The arranger's reading of one request's parameter object. */
struct ArrangerAlgorithm::Request
{
    juce::var values;
    juce::uint64 seed = 0;
    juce::String inputType, genre, energy, chordRhythm, bassPattern;
    bool inputIsChords = true;
    int density = 50;
    int numBars = 0;

    // Settles each choice once, so that all parts of a loop agree on genre, density and patterns.
    // The text fields fall back to fixed defaults, while a bar count of 0 stands for none given.
    explicit Request (const Parameters& params) : values (params.values), seed (params.seed)
    {
        inputType = BandParameters::text (values, inputTypeKey, "Chords");
        inputIsChords = inputType == "Chords";
        genre = BandParameters::text (values, genreKey, "House");
        energy = BandParameters::text (values, energyKey, "Mid");
        numBars = BandParameters::clampBars (BandParameters::integer (values, numBarsKey, 0));
        density = energyDensity (energy);

        const auto bassGroup = BandParameters::text (values, bassPatternKey, "Mixed");
        // Bass and chord choices draw from separate generators, so whether the bass group needs a
        // draw has no effect on the chord rhythm. For "Mixed" the genre decides and nothing is
        // drawn.
        juce::Random bassDraw ((juce::int64) (seed + bassDrawOffset));
        bassPattern = bassGroup == "Mixed" ? bassPatternForGenre (genre) : resolveBassPattern (bassGroup, bassDraw);

        juce::Random chordDraw ((juce::int64) (seed + chordDrawOffset));
        chordRhythm = resolveChordPattern (BandParameters::text (values, chordPatternKey, "Mixed"), chordDraw);
    }

    // Only the exact text "Song" selects song mode; other values are arranged as a loop.
    bool isSong() const { return BandParameters::text (values, structureKey, "Loop") == "Song"; }

    juce::String counterpartLabel() const { return inputIsChords ? "Melody" : "Chords"; }

    // The density is an argument because a loop passes the energy's density and a song passes each
    // phase's scaled one. The note range is fixed at 60 to 84.
    SubParameters melodyRequest (int melodyDensity) const
    {
        SubParameters sub;
        sub.set ("source", "Patterns").set ("density", melodyDensity).set ("noteLength", 60).set ("lowNote", 60).set ("highNote", 84);
        sub.copyChords (values);
        return sub;
    }

    SubParameters chordsRequest (const juce::String& rhythm) const
    {
        SubParameters sub;
        sub.set ("rhythmPattern", rhythm).set ("harmonicVariation", "Standard").set ("complexity", complexityFor (genre));
        return sub;
    }

    // `withChords` is true only for chord input. When the harmony was generated under a melody,
    // the supplied spans are left out and the bass run has just the chord file to go by.
    SubParameters bassRequest (const juce::String& pattern, int bassDensity, bool withChords) const
    {
        SubParameters sub;
        sub.set ("pattern", pattern).set ("density", bassDensity).set ("octave", 1);
        if (withChords)
            sub.copyChords (values);
        return sub;
    }

    // The bar count is passed on as the request stored it, not as the clamped numBars field.
    SubParameters riffRequest() const
    {
        SubParameters sub;
        sub.copy (values, numBarsKey);
        return sub;
    }

    SubParameters drumsRequest() const
    {
        SubParameters sub;
        sub.set ("genre", genre).copy (values, numBarsKey);
        return sub;
    }
};

//==============================================================================
juce::String ArrangerAlgorithm::bassPatternForGenre (const juce::String& genre)
{
    // Lower-cased first, so "Trap" and "TRAP" match alike; a genre not named here gets the rolling
    // eighths.
    const auto name = genre.toLowerCase();

    if (name == "trap" || name == "rnb" || name == "r&b")
        return "Root";
    if (name == "hiphop" || name == "hip-hop")
        return "Walking";
    return "Rolling 8th";
}

// Makes exactly one draw from the group's list. The callers handle "Mixed" themselves, so the
// mixed list serves group names not matched here. Reordering or extending a list changes the
// pattern an existing seed picks.
juce::String ArrangerAlgorithm::resolveBassPattern (const juce::String& group, juce::Random& random)
{
    static const juce::StringArray roots { "Root", "Walking", "Lowest" }, rolling { "Rolling 8th", "Rolling 16th" },
        other { "Tamrix Style", "Pitch Bender" }, mixed { "Root", "Walking", "Rolling 8th", "Tamrix Style" };

    const auto& candidates = group == "Roots" ? roots : group == "Rolling" ? rolling : group == "Other" ? other : mixed;
    return candidates[random.nextInt (candidates.size())];
}

// "Sustained" and "Block" name a single rhythm and return without a draw. Unlike the bass, "Mixed"
// does come here and picks from all five rhythms, as does an unknown group.
juce::String ArrangerAlgorithm::resolveChordPattern (const juce::String& group, juce::Random& random)
{
    static const juce::StringArray stabs { "Offbeat Stabs", "House Stab", "Trance Gate" },
        mixed { "Sustained 1 bar", "Block Chords", "Offbeat Stabs", "House Stab", "Trance Gate" };

    if (group == "Sustained")
        return "Sustained 1 bar";
    if (group == "Block")
        return "Block Chords";

    const auto& candidates = group == "Stabs" ? stabs : mixed;
    return candidates[random.nextInt (candidates.size())];
}

// An unrecognised energy counts as the middle level, here and in energyFactor.
int ArrangerAlgorithm::energyDensity (const juce::String& energy)
{
    return energy == "Low" ? 30 : energy == "High" ? 75 : 50;
}

float ArrangerAlgorithm::energyFactor (const juce::String& energy)
{
    return energy == "Low" ? 0.6f : energy == "High" ? 1.25f : 1.0f;
}

// Density 50 at high energy gives 62.5, which rounds to the even 62; 90 gives 112.5 and is held at
// 100.
int ArrangerAlgorithm::scaledDensity (int density, float factor)
{
    const auto scaled = (float) density * factor;
    return juce::jlimit (0, 100, roundHalfEven ((double) scaled));
}

// Adds in 32 bits with wrap-around, then reads the sum as signed and widens it, so the upper half
// of the phase seed plays no part. Seed 2005 with offset 300 gives 2305; 2147483600 with offset
// 100 passes the signed range and gives -2147483596. Dropping one of the casts would change the
// songs of large seeds.
juce::int64 ArrangerAlgorithm::phaseSubSeed (juce::uint64 phaseSeed, int offset)
{
    return (juce::int64) (juce::int32) (juce::uint32) ((juce::uint32) phaseSeed + (juce::uint32) offset);
}

BaseAlgorithm& ArrangerAlgorithm::subAlgorithm (Part part)
{
    switch (part)
    {
    case Part::bass:
        return bassGenerator;
    case Part::motifExtractor:
        return motifExtractor;
    case Part::riff:
        return riffGenerator;
    case Part::chords:
        return chordGenerator;
    case Part::melody:
        return melodyGenerator;
    case Part::drums:
        // Leaves the switch for the return below it, so the function has a value to return on
        // every path.
        break;
    }

    return drumGenerator;
}

// Runs one generator for one variant and returns its first result, whose file then belongs to the
// caller. An empty or failed run gives nullopt and loses the generator's own message, so callers
// supply theirs.
std::optional<BaseAlgorithm::Result> ArrangerAlgorithm::runPart (Part part, const juce::File& source, const juce::File& outputDir,
                                                                 const juce::var& values, juce::uint64 seed)
{
    Parameters parameters;
    parameters.values = values;
    parameters.seed = seed;

    const auto results = subAlgorithm (part).process (source, outputDir, parameters, 1);

    // Files beyond the first are removed before success is checked, so they do not stay behind
    // when the first result failed.
    for (size_t i = 1; i < results.size(); ++i)
        deleteResultFile (results[i]);

    if (results.empty() || ! results.front().success)
        return std::nullopt;

    return results.front();
}

// For callers that want notes and no file: the part is written, read back and deleted. A file that
// cannot be read still gives a pattern, only an empty one, so a returned value does not promise
// notes.
std::optional<MidiAlgorithms::MidiPattern> ArrangerAlgorithm::runPartForNotes (Part part, const juce::File& source,
                                                                               const juce::File& outputDir, const juce::var& values,
                                                                               juce::uint64 seed)
{
    const auto result = runPart (part, source, outputDir, values, seed);

    if (! result)
        return std::nullopt;

    auto pattern = loadMidiFileEvents (result->outputFile);
    deleteResultFile (*result);
    return pattern;
}

//==============================================================================
std::vector<BaseAlgorithm::Result> ArrangerAlgorithm::process (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                               const Parameters& params, int)
{
    // Every part reads the phrase again: it is parsed once.
    const AlgorithmInputCache inputCache;

    return guardedRun ("Original",
                       [&]
                       {
                           // Built inside the guard, so an exception while reading the parameters
                           // also ends as a failed "Original" result.
                           const Request request (params);

                           logInfo ("Arranger: inputType=" + request.inputType + " genre=" + request.genre + " energy=" + request.energy
                                    + " chords=" + request.chordRhythm + " bass=" + request.bassPattern);

                           if (request.isSong())
                               return processSongMode (inputMidiFile, outputDir, params, request.inputIsChords, request.genre,
                                                       request.numBars);

                           return arrangeLoop (inputMidiFile, outputDir, request);
                       });
}

// Returns the tracks in the order original, counterpart, bass, motif, drums. A part that fails
// keeps its place as a failed result and the others still run; only a failed copy of the input
// ends the arrangement early.
std::vector<BaseAlgorithm::Result> ArrangerAlgorithm::arrangeLoop (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                                   const Request& request)
{
    std::vector<Result> results { copyInput (inputMidiFile, outputDir) };

    if (! results.front().success)
    {
        logDebug ("Arranger: Failed to create passthrough, aborting");
        return results;
    }

    // Must run before bass and motif: with melody input the bass reads these chords, and with
    // chord input the motif fallback reads this melody.
    const auto counterpart = counterpartTrack (inputMidiFile, outputDir, request);
    results.push_back (counterpart);

    // The null File when the counterpart failed, which bassTrack and motifTrack detect before
    // using it.
    const auto generated = fileAt (counterpart.outputFile);
    // The bass is given whichever file holds the chords and the motif whichever holds the melody,
    // so the two choices mirror each other.
    results.push_back (bassTrack (request.inputIsChords ? inputMidiFile : generated, outputDir, request));
    results.push_back (motifTrack (inputMidiFile, request.inputIsChords ? generated : inputMidiFile, outputDir, request));
    results.push_back (drumTrack (inputMidiFile, outputDir, request));

    const auto succeeded = std::count_if (results.begin(), results.end(), [] (const Result& r) { return r.success; });
    logInfo ("Arranger: Complete " + BandParameters::emDash() + " " + juce::String ((int) succeeded) + "/"
             + juce::String ((int) results.size()) + " tracks, energy=" + request.energy);
    return results;
}

// Places the phrase itself among the results as the "Original" track, under a fresh name in the
// output folder.
BaseAlgorithm::Result ArrangerAlgorithm::copyInput (const juce::File& inputMidiFile, const juce::File& outputDir) const
{
    const auto target = BaseAlgorithm::createOutputFile (outputDir, inputMidiFile.getFileName(), getFileTag(), "Original");

    // A copy read back at once, written as every result is: whole, without waiting for the disk.
    juce::MemoryBlock bytes;
    // The checks run in order and stop at the first failure, so nothing is written unless the
    // input was read in full.
    const auto copied = inputMidiFile.existsAsFile() && inputMidiFile.loadFileAsData (bytes)
        && orvantis::writeTransientFile (target, bytes.getData(), bytes.getSize()) == orvantis::TransientWrite::written;

    if (! copied)
    {
        // createOutputFile claims its name by creating an empty file. That placeholder goes when
        // the copy fails, while a file holding bytes is left alone.
        if (target.existsAsFile() && target.getSize() == 0)
            target.deleteFile();

        return failedTrack ("Original", "Failed to copy source file");
    }

    Result result;
    result.outputFile = target.getFullPathName();
    result.variantLabel = "Original";
    result.success = true;
    return result;
}

// Makes the side the input lacks: a melody over chords, or chords under a melody. The two use
// different seed offsets, and the result is relabelled with the arranger's own track name.
BaseAlgorithm::Result ArrangerAlgorithm::counterpartTrack (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                           const Request& request)
{
    const auto label = request.counterpartLabel();
    const auto made = request.inputIsChords
        ? runPart (Part::melody, inputMidiFile, outputDir, request.melodyRequest (request.density).values(), request.seed + melodyOffset)
        : runPart (Part::chords, inputMidiFile, outputDir, request.chordsRequest (request.chordRhythm).values(),
                   request.seed + chordsOffset);

    if (! made)
    {
        logDebug (request.inputIsChords ? "Arranger: Chord2Melody failed" : "Arranger: ChordGen failed");
        return failedTrack (label, request.inputIsChords ? "Failed to generate melody" : "Failed to generate chords");
    }

    logInfo (request.inputIsChords ? "Arranger: Melody generated from chords" : "Arranger: Chords generated from melody");
    auto result = *made;
    result.variantLabel = label;
    return result;
}

BaseAlgorithm::Result ArrangerAlgorithm::bassTrack (const juce::File& chordFile, const juce::File& outputDir, const Request& request)
{
    // Reached with melody input when the chord run failed, since its empty path leads to no file.
    if (! chordFile.existsAsFile())
    {
        logDebug ("Arranger: No chord input file for bass");
        return failedTrack ("Bass", "No chord data available for bass");
    }

    const auto made =
        runPart (Part::bass, chordFile, outputDir,
                 request.bassRequest (request.bassPattern, request.density, request.inputIsChords).values(), request.seed + bassOffset);

    if (! made)
    {
        logDebug ("Arranger: BassFromChord failed");
        return failedTrack ("Bass", "Failed to generate bass");
    }

    logInfo ("Arranger: Bass generated");
    auto result = *made;
    result.variantLabel = "Bass";
    return result;
}

// Tries a riff from the input first and falls back to cutting a motif out of the melody. Both
// attempts use the same seed, so the outcome depends on the request alone.
BaseAlgorithm::Result ArrangerAlgorithm::motifTrack (const juce::File& inputMidiFile, const juce::File& melodyFile,
                                                     const juce::File& outputDir, const Request& request)
{
    auto made = runPart (Part::riff, inputMidiFile, outputDir, request.riffRequest().values(), request.seed + motifOffset);

    if (made)
    {
        logInfo ("Arranger: Riff generated (replaced MotifExtractor)");
    }
    else
    {
        logDebug ("Arranger: RiffGenerator failed, falling back to MotifExtractor");

        // With chord input the melody is the generated counterpart, which is missing when that run
        // failed; the track is then returned as failed with an empty message.
        if (! melodyFile.existsAsFile())
            return failedTrack ("Motif", {});

        SubParameters sub;
        // Fixed settings for the fallback; loop length and bar count are added only when the
        // request carries them.
        sub.set ("arrangement", "CallResponse").set ("maxMotifLength", 8).set ("minMotifLength", 3);
        sub.copy (request.values, loopDurationKey).copy (request.values, numBarsKey);
        made = runPart (Part::motifExtractor, melodyFile, outputDir, sub.values(), request.seed + motifOffset);

        if (! made)
            return failedTrack ("Motif", "Both RiffGenerator and MotifExtractor failed");

        logInfo ("Arranger: Motif generated (fallback)");
    }

    auto result = *made;
    result.variantLabel = "Motif";
    return result;
}

// Calls the generator directly and not through runPart, so a failed first result reaches the
// caller with the drum generator's own error message.
BaseAlgorithm::Result ArrangerAlgorithm::drumTrack (const juce::File& inputMidiFile, const juce::File& outputDir, const Request& request)
{
    Parameters parameters;
    parameters.values = request.drumsRequest().values();
    parameters.seed = request.seed + drumsOffset;

    const auto results = subAlgorithm (Part::drums).process (inputMidiFile, outputDir, parameters, 1);

    if (results.empty())
        return failedTrack ("Drums", "Failed to generate drums");

    for (size_t i = 1; i < results.size(); ++i)
        deleteResultFile (results[i]);

    auto result = results.front();
    result.variantLabel = "Drums";

    if (result.success)
        logInfo ("Arranger: Drums generated");

    return result;
}

//==============================================================================
juce::String ArrangerAlgorithm::songInputTooLongMessage()
{
    return "Input too long for a song: more than " + juce::String (maximumSongInputBars) + " bars";
}

// Lays the phases end to end, each `barsPerPhase` long, and collects every part's notes in one
// pattern per track. Files are written only after the last phase, so each generator's output on
// the way is temporary. A generator that fails in a phase leaves that part silent there and the
// song goes on.
std::vector<BaseAlgorithm::Result> ArrangerAlgorithm::processSongMode (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                                       const Parameters& params, bool inputIsChords,
                                                                       const juce::String& genre, int numBars)
{
    const auto& values = params.values;
    const auto input = loadMidiFileEvents (inputMidiFile.getFullPathName());

    // Checked before any generator runs, because a song repeats the work for each phase. The limit
    // is computed in 64 bits so that the product cannot overflow. A rejected input gives one
    // failed "Original" entry instead of five tracks.
    if (phraseEnd (input) > (juce::int64) maximumSongInputBars * BandParameters::ticksPerBar)
    {
        logInfo ("Arranger Song: " + songInputTooLongMessage());
        return { failedTrack ("Original", songInputTooLongMessage()) };
    }

    // A song always has bars: without a count it takes the loop's own length.
    auto barsPerPhase = BandParameters::clampBars (numBars);
    if (barsPerPhase == 0)
        barsPerPhase = BandParameters::barsCovering (phraseEnd (input), BandParameters::ticksPerBar);

    const auto phaseTicks = barsPerPhase * BandParameters::ticksPerBar;
    const auto factor = energyFactor (BandParameters::text (values, energyKey, "Mid"));
    // The group names are kept here, not the request's settled patterns, because each phase
    // chooses its own pattern.
    const auto chordGroup = BandParameters::text (values, chordPatternKey, "Mixed");
    const auto bassGroup = BandParameters::text (values, bassPatternKey, "Mixed");

    // A changeable copy, so that the arguments take precedence over what the parameters say about
    // input type and genre.
    Request request (params);
    request.inputIsChords = inputIsChords;
    request.genre = genre;

    std::array<MidiAlgorithms::MidiPattern, 5> tracks;
    // All five tracks carry the input's tempo events, so each file plays at the phrase's speed by
    // itself.
    for (auto& track : tracks)
    {
        track.ticksPerQuarter = BandParameters::ticksPerQuarter;
        track.tempoEvents = input.tempoEvents;
    }

    // These names fix the index of each part; the label list at the end has to follow the same
    // order.
    auto& original = tracks[0];
    auto& counterpart = tracks[1];
    auto& bass = tracks[2];
    auto& motif = tracks[3];
    auto& drums = tracks[4];

    std::vector<MidiAlgorithms::NoteEvent> theme, mirrored;
    // Generated once, with a seed that holds no phase number, so the phases share one recognisable
    // theme.
    const auto themePattern =
        runPartForNotes (Part::riff, inputMidiFile, outputDir, request.riffRequest().values(), params.seed + motifOffset);
    // An unreadable file also arrives as a pattern without notes, so both conditions are needed
    // before the mean pitch is taken.
    const auto hasTheme = themePattern && ! themePattern->notes.empty();

    if (! hasTheme)
    {
        logInfo ("Arranger Song: motif pre-generation failed - falling back to per-phase riff");
    }
    else
    {
        theme = themePattern->notes;
        // The theme's own mean is the mirror axis, which keeps the inverted version in about the
        // same register.
        const auto axis = roundedMeanPitch (theme);
        mirrored = mirroredTheme (theme, axis);
        logInfo ("Arranger Song: motif theme generated (" + juce::String ((int) theme.size()) + " notes, avgPitch=" + juce::String (axis)
                 + ")");
    }

    for (int i = 0; i < numSongPhases; ++i)
    {
        const auto& phase = songPhases()[(size_t) i];
        // Start of the phase in the song: with 8 bars per phase, i = 2 begins 16 bars in.
        const auto offset = i * phaseTicks;
        const auto phaseSeed = params.seed + 1000 * (juce::uint64) i;
        // Gives each part its seed within this phase: request seed 5 in phase 2 is 2005, and the
        // melody offset makes it 2105.
        const auto subSeed = [phaseSeed] (juce::uint64 seedOffset) { return phaseSubSeed (phaseSeed, (int) seedOffset); };

        logInfo ("Arranger Song: " + juce::String (phase.name) + " (offset=" + juce::String (offset) + " ticks)");

        if (phase.originalOn)
            appendShifted (original, input.notes, offset);

        // The chord file this phase's bass will follow. It starts empty in each phase, so chords
        // from an earlier phase are not reused.
        juce::File harmony;

        if (phase.counterpartOn)
        {
            if (inputIsChords)
            {
                // The phase sets the base density and the energy scales it: 40 at low energy
                // becomes 24.
                const auto melodyValues = request.melodyRequest (scaledDensity (phase.counterpartDensity, factor)).values();
                if (const auto notes =
                        runPartForNotes (Part::melody, inputMidiFile, outputDir, melodyValues, (juce::uint64) subSeed (melodyOffset)))
                    appendShifted (counterpart, notes->notes, offset);
            }
            else
            {
                // A new generator per phase, so the rhythm can change from phase to phase and
                // still be the same for the same seed.
                juce::Random draw (subSeed (chordDrawOffset));
                const auto rhythm = resolveChordPattern (chordGroup, draw);

                // Uses runPart and not runPartForNotes because the chord file must survive until
                // the bass has read it.
                if (const auto made = runPart (Part::chords, inputMidiFile, outputDir, request.chordsRequest (rhythm).values(),
                                               (juce::uint64) subSeed (chordsOffset)))
                {
                    appendShifted (counterpart, loadMidiFileEvents (made->outputFile).notes, offset);
                    harmony = fileAt (made->outputFile);
                }
            }
        }

        if (phase.bassOn)
        {
            // Chord input is its own harmony. For a melody the bass follows the counterpart's
            // chords when this phase has them; otherwise sustained chords are generated for the
            // bass alone and are not heard in the song.
            if (inputIsChords)
                harmony = inputMidiFile;
            else if (! harmony.existsAsFile())
                if (const auto made = runPart (Part::chords, inputMidiFile, outputDir, request.chordsRequest ("Sustained 1 bar").values(),
                                               (juce::uint64) subSeed (chordsOffset)))
                    harmony = fileAt (made->outputFile);

            if (harmony.existsAsFile())
            {
                juce::Random draw (subSeed (bassDrawOffset));
                // For "Mixed" the phase table names the pattern; a particular group draws one for
                // this phase.
                const auto pattern = bassGroup == "Mixed" ? juce::String (phase.bassPattern) : resolveBassPattern (bassGroup, draw);
                const auto bassValues = request.bassRequest (pattern, scaledDensity (phase.bassDensity, factor), inputIsChords).values();

                if (const auto notes = runPartForNotes (Part::bass, harmony, outputDir, bassValues, (juce::uint64) subSeed (bassOffset)))
                    appendShifted (bass, notes->notes, offset);
            }
        }

        // The generated chords have been read into the song; only the input stays.
        if (harmony != inputMidiFile)
            harmony.deleteFile();

        if (phase.motifOn)
        {
            // The phase named "Break B" plays the theme upside down and the others play it as it
            // is. Without a theme each phase asks for a riff with its own seed, and no mirroring
            // takes place.
            if (hasTheme)
                appendShifted (motif, juce::String (phase.name) == "Break B" ? mirrored : theme, offset);
            else if (const auto notes = runPartForNotes (Part::riff, inputMidiFile, outputDir, request.riffRequest().values(),
                                                         (juce::uint64) subSeed (motifOffset)))
                appendShifted (motif, notes->notes, offset);
        }

        // Drums have no on/off switch: they run in each phase, shaped by the phase's density and
        // preset.
        auto drumValues = request.drumsRequest();
        drumValues.set ("drumDensity", scaledDensity (phase.drumDensity, factor)).set ("drumPreset", juce::String (phase.drumPreset));

        if (const auto notes =
                runPartForNotes (Part::drums, inputMidiFile, outputDir, drumValues.values(), (juce::uint64) subSeed (drumsOffset)))
            appendShifted (drums, notes->notes, offset);
    }

    const auto totalTicks = numSongPhases * phaseTicks;
    // Same order as the tracks array. regenerateInSong finds a track by comparing these texts, so
    // they must equal the names callers ask for.
    const juce::StringArray labels { "Original", inputIsChords ? "Melody" : "Chords", "Bass", "Motif", "Drums" };
    std::vector<Result> results;

    for (size_t t = 0; t < tracks.size(); ++t)
    {
        // The full song length is set on each track, so a part that stops early, or never plays,
        // still spans the whole song.
        tracks[t].lengthTicks = totalTicks;
        results.push_back (writeCombinedResult (tracks[t], outputDir, inputMidiFile.getFileName(), labels[(int) t]));
    }

    // Success here means that the combined file was written; a part whose generators gave no notes
    // counts as well.
    const auto succeeded = std::count_if (results.begin(), results.end(), [] (const Result& r) { return r.success; });
    logInfo ("Arranger Song: Complete " + BandParameters::emDash() + " " + juce::String ((int) succeeded) + "/"
             + juce::String ((int) results.size()) + " tracks, " + juce::String (totalTicks) + " total ticks ("
             + juce::String (totalTicks / BandParameters::ticksPerBar) + " bars)");
    return results;
}

//==============================================================================
BaseAlgorithm::Result ArrangerAlgorithm::processSingleTrack (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                             const Parameters& params, const juce::String& trackName)
{
    // Held for the whole run, so that several generators reading the same phrase do not parse it
    // each time.
    const AlgorithmInputCache inputCache;

    // The callable returns one Result, so an exception comes back as a single failed result
    // labelled with the track's name.
    return guardedRun (trackName,
                       [&]
                       {
                           const Request request (params);
                           return request.isSong() ? regenerateInSong (inputMidiFile, outputDir, params, request, trackName)
                                                   : regenerateInLoop (inputMidiFile, outputDir, request, trackName);
                       });
}

// Generates the whole song again and keeps one track, since the parts share phases, theme and
// harmony. The files of the other tracks are deleted.
BaseAlgorithm::Result ArrangerAlgorithm::regenerateInSong (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                           const Parameters& params, const Request& request, const juce::String& trackName)
{
    const auto song = processSongMode (inputMidiFile, outputDir, params, request.inputIsChords, request.genre, request.numBars);
    Result result;

    for (const auto& track : song)
    {
        if (track.variantLabel == trackName)
            result = track;
        else if (track.success)
            deleteResultFile (track);
    }

    // Covers both a name that matched no track and a track that failed. The path is cleared so
    // that the caller is not pointed to a deleted file.
    if (! result.success)
    {
        result.errorMessage = "Song regen: track '" + trackName + "' not found";
        deleteResultFile (result);
        result.outputFile = {};
    }

    logInfo ("Arranger: Single-track Song regen '" + trackName + "' " + (result.success ? "OK" : "FAILED"));
    return result;
}

// Makes one loop part by the track's name. The request's seed is used as it is, without the part
// offsets of arrangeLoop: with seed 7 a melody is drawn from 7 here and from 107 in the
// arrangement.
BaseAlgorithm::Result ArrangerAlgorithm::regenerateInLoop (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                           const Request& request, const juce::String& trackName)
{
    std::optional<Result> made;
    const auto seed = request.seed;
    auto chords = request.chordsRequest (request.chordRhythm);
    chords.copy (request.values, loopDurationKey);

    // Either name means the counterpart, and the input type alone decides which kind is made.
    // Asking for "Melody" on melody input therefore gives chords.
    if ((trackName == "Melody" || trackName == "Chords") && ! request.inputIsChords)
    {
        made = runPart (Part::chords, inputMidiFile, outputDir, chords.values(), seed);
    }
    else if (trackName == "Melody" || trackName == "Chords")
    {
        made = runPart (Part::melody, inputMidiFile, outputDir, request.melodyRequest (request.density).values(), seed);
    }
    else if (trackName == "Bass")
    {
        // A melody carries no chords of its own: the bass follows chords generated under it, as
        // in the arrangement, and those chords are not kept.
        std::optional<Result> harmony;
        // Uses the same values and seed as regenerating the chords track, so the bass follows the
        // chords that call would make.
        if (! request.inputIsChords)
            harmony = runPart (Part::chords, inputMidiFile, outputDir, chords.values(), seed);

        // When the chords could not be made the bass run is skipped and the track ends as not
        // made.
        if (request.inputIsChords || harmony)
        {
            const auto chordFile = harmony ? fileAt (harmony->outputFile) : inputMidiFile;
            made = runPart (Part::bass, chordFile, outputDir,
                            request.bassRequest (request.bassPattern, request.density, request.inputIsChords).values(), seed);
        }

        // Must come after the bass run, which reads this file.
        if (harmony)
            deleteResultFile (*harmony);
    }
    else if (trackName == "Motif")
    {
        // Adds the loop length, which the arrangement's riff run does not get. The riff is the
        // only attempt here; the motif extractor is not tried.
        auto riff = request.riffRequest();
        riff.copy (request.values, loopDurationKey);
        made = runPart (Part::riff, inputMidiFile, outputDir, riff.values(), seed);
    }
    else if (trackName == "Drums")
    {
        made = runPart (Part::drums, inputMidiFile, outputDir, request.drumsRequest().values(), seed);
    }

    // Stays at its defaults when the part failed or the name matched no branch.
    Result result;
    if (made)
        result = *made;

    result.variantLabel = trackName;
    logInfo ("Arranger: Single-track regen '" + trackName + "' " + (result.success ? "OK" : "FAILED"));
    return result;
}

//==============================================================================
MidiAlgorithms::MidiPattern ArrangerAlgorithm::loadMidiFileEvents (const juce::String& path)
{
    MidiAlgorithms::MidiPattern pattern;
    pattern.ticksPerQuarter = BandParameters::ticksPerQuarter;

    const auto input = AlgorithmFileIO::read (fileAt (path));

    // An unreadable file gives an empty pattern and not an error, so callers look at the notes.
    if (! input.wasRead())
        return pattern;

    const auto source = (juce::int64) input.ticksPerQuarter;
    // Multiplies before dividing, in 64 bits, so large ticks do not overflow; fractions are cut
    // off. Tick 240 in a file with 480 per quarter becomes half a toolkit quarter.
    const auto rescale = [source] (int ticks)
    { return source == BandParameters::ticksPerQuarter ? ticks : (int) ((juce::int64) ticks * BandParameters::ticksPerQuarter / source); };

    for (int t = 0; t < input.midi.getNumTracks(); ++t)
    {
        // Converted with the file's own resolution; the scaling follows below, once per value.
        const auto track = MidiAlgorithms::MidiConverter::fromJuce (*input.midi.getTrack (t), input.ticksPerQuarter);

        for (auto note : track.notes)
        {
            note.startTick = rescale (note.startTick);
            note.durationTicks = rescale (note.durationTicks);
            pattern.notes.push_back (note);
        }

        // Tempo comes from the first track that has any. Adding the later tracks' events as well
        // could put two tempos on the same tick.
        if (pattern.tempoEvents.empty())
            for (auto tempo : track.tempoEvents)
            {
                tempo.tick = rescale (tempo.tick);
                pattern.tempoEvents.push_back (tempo);
            }

        pattern.hasDrums = pattern.hasDrums || track.hasDrums;
        // The longest track sets the length, including silence after its last note.
        pattern.lengthTicks = juce::jmax (pattern.lengthTicks, rescale (track.lengthTicks));
    }

    return pattern;
}

// Writes one finished part as a MIDI file with a single track and reports it under `label`. The
// pattern is left unchanged, because sorting works on a copy.
BaseAlgorithm::Result ArrangerAlgorithm::writeCombinedResult (const MidiAlgorithms::MidiPattern& pattern, const juce::File& outputFolder,
                                                              const juce::String& baseName, const juce::String& label) const
{
    Result result;
    result.variantLabel = label;

    const auto target = BaseAlgorithm::createOutputFile (outputFolder, baseName, getFileTag(), label);
    auto sorted = pattern;
    // The phases were appended in time order, but notes within a phase, or merged from several
    // input tracks, need not be.
    BandTrackFiles::sortByStart (sorted.notes);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (sorted.ticksPerQuarter);
    midi.addTrack (MidiAlgorithms::MidiConverter::toJuce (sorted));

    // The writer returns an error text, and an empty one means success. The result gets its path
    // only after that, so a failed track does not name a file.
    if (AlgorithmFileIO::write (midi, target, "Failed to write combined " + label).isNotEmpty())
    {
        result.errorMessage = "Failed to write combined " + label;
        return result;
    }

    result.outputFile = target.getFullPathName();
    result.success = true;
    return result;
}
