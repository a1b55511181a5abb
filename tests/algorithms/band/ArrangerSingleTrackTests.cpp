/*
 * Regenerates one named track of an arrangement through processSingleTrack and checks that just
 * this track's file remains. In loop form the name and the input type together select the
 * generator, which runs with the request's own seed. In song form the whole song is rebuilt and
 * the other tracks are dropped. Scripted sub-algorithms record their calls for most tests, and the
 * final parameterised test repeats the basic cases with the real generators.
 */
#include "BandTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using Part = ArrangerAlgorithm::Part;

// An arranger whose parts all succeed unless a test replaces a script, with a shortcut for
// requesting one track.
struct ScriptedTracks : RecordingArranger
{
    ScriptedTracks()
    {
        for (auto part : { Part::bass, Part::motifExtractor, Part::riff, Part::chords, Part::melody, Part::drums })
            scripts[part] = writes ({ 0.0 });
    }

    // The default seed of 777 is easy to recognise in the recorded calls. A seed shifted by a
    // part's offset, as in a full arrangement, would no longer equal it.
    BaseAlgorithm::Result regenerate (const juce::File& input, const juce::var& values, const juce::String& track, juce::uint64 seed = 777)
    {
        BaseAlgorithm::Parameters parameters;
        parameters.values = values;
        parameters.seed = seed;
        return processSingleTrack (input, outputFolder(), parameters, track);
    }
};

// One request and the part expected to serve it, which is not always the part the track is named
// after.
struct TrackCase
{
    const char* inputType; ///< empty: no "inputType" key
    const char* track;
    Part part;
};

// Has to stay in the namespace of TrackCase for GoogleTest to find it; failing rows then show the
// track and input type instead of raw bytes.
void PrintTo (const TrackCase& c, std::ostream* os)
{
    *os << c.track << " from " << c.inputType;
}

class ArrangerSingleTrack : public ::testing::TestWithParam<TrackCase>
{
};

TEST_P (ArrangerSingleTrack, RunsTheTracksOwnGeneratorWithTheRequestSeed)
{
    const auto& c = GetParam();
    ScriptedTracks arranger;
    // An empty input type stands for a request without the key, which tests the default. Passing
    // an empty string as the value would be a different request.
    const auto values = juce::String (c.inputType).isEmpty()
        ? makeParams ({ { "numBars", 4 }, { "genre", "Trap" } })
        : makeParams ({ { "inputType", c.inputType }, { "numBars", 4 }, { "genre", "Trap" } });

    const auto result = arranger.regenerate (chordProgressionInput(), values, c.track);

    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.variantLabel, c.track);
    EXPECT_TRUE (juce::File (result.outputFile).existsAsFile());

    const auto calls = arranger.callsOf (c.part);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].seed, 777u);
    // A single file means that no intermediate output stays next to the requested track, as with
    // the bass of a melody, which needs chords first.
    EXPECT_EQ (fileNamesIn (outputFolder()).size(), 1);
    EXPECT_TRUE (logContains ("Arranger: Single-track regen '" + juce::String (c.track) + "' OK"));
}

// "Chords" and "Melody" name the same slot, the part made from the input. Its generator follows
// the input type: chord input runs the melody part under either name, melody input the chord part.
// The result keeps the name that was asked for.
INSTANTIATE_TEST_SUITE_P (Tracks, ArrangerSingleTrack,
                          ::testing::Values (TrackCase { "", "Melody", Part::melody }, TrackCase { "Chords", "Chords", Part::melody },
                                             TrackCase { "Melody", "Chords", Part::chords }, TrackCase { "Melody", "Melody", Part::chords },
                                             TrackCase { "Chords", "Bass", Part::bass }, TrackCase { "Melody", "Bass", Part::bass },
                                             TrackCase { "Chords", "Motif", Part::riff }, TrackCase { "Chords", "Drums", Part::drums }));

// Settings stored with the arrangement have to reach the generators again, or the new track would
// not fit the others in length or style. Loop duration goes to chords and riff, the bar count to
// the riff, and the genre to the drums with its case unchanged.
TEST (ArrangerSingleTrackRequests, CarryTheStoredSettings)
{
    ScriptedTracks arranger;
    const auto values = makeParams ({ { "genre", "Trap" },
                                      { "numBars", 4 },
                                      { "loopDurationSeconds", 8.0 },
                                      { "energy", "Low" },
                                      { "bassPattern", "Roots" },
                                      { "inputType", "Melody" } });

    arranger.regenerate (melodyInput(), values, "Chords");
    arranger.regenerate (melodyInput(), values, "Motif");
    arranger.regenerate (melodyInput(), values, "Drums");

    const auto chords = arranger.callsOf (Part::chords)[0].values;
    EXPECT_EQ (chords["complexity"].toString(), "triads");
    EXPECT_EQ (chords["loopDurationSeconds"], juce::var (8.0));
    EXPECT_EQ (arranger.callsOf (Part::riff)[0].values["numBars"], juce::var (4));
    EXPECT_EQ (arranger.callsOf (Part::riff)[0].values["loopDurationSeconds"], juce::var (8.0));
    EXPECT_EQ (arranger.callsOf (Part::drums)[0].values["genre"].toString(), "Trap");
}

// A melody has no chords for the bass to follow, so a chord file is generated first, used as the
// bass source and deleted afterwards. The recorded source path therefore no longer exists when the
// call returns, and the folder holds the bass alone.
TEST (ArrangerSingleTrackRequests, TheBassOfAMelodyFollowsGeneratedChordsWhichAreNotKept)
{
    ScriptedTracks arranger;
    const auto result = arranger.regenerate (melodyInput(), makeParams ({ { "inputType", "Melody" } }), "Bass");

    ASSERT_TRUE (result.success);
    const auto chords = arranger.callsOf (Part::chords);
    const auto bass = arranger.callsOf (Part::bass);
    ASSERT_EQ (chords.size(), 1u);
    ASSERT_EQ (bass.size(), 1u);
    EXPECT_NE (bass[0].source.getFileName(), "melody.mid");
    EXPECT_FALSE (bass[0].source.exists());
    EXPECT_EQ (fileNamesIn (outputFolder()), juce::StringArray { juce::File (result.outputFile).getFileName() });
}

// Unlike a full loop, a single-track request does not fall back to the motif extractor when the
// riff fails. The failure is logged, but the result's error text stays empty.
TEST (ArrangerSingleTrackRequests, AFailedRiffOrAnUnknownNameGivesAFailedTrack)
{
    ScriptedTracks arranger;
    arranger.scripts[Part::riff] = RecordingArranger::fails ("no riff");

    const auto motif = arranger.regenerate (chordProgressionInput(), makeParams ({}), "Motif");
    EXPECT_FALSE (motif.success);
    EXPECT_TRUE (motif.errorMessage.isEmpty());
    EXPECT_EQ (motif.variantLabel, "Motif");
    EXPECT_TRUE (arranger.callsOf (Part::motifExtractor).empty());
    EXPECT_TRUE (logContains ("Arranger: Single-track regen 'Motif' FAILED"));

    // Clears the calls of the motif request, so that the later check for no calls covers just the
    // unknown names.
    arranger.calls.clear();
    // Names are matched exactly: "drums" is not "Drums", and the copied original cannot be
    // regenerated. The rejected name still comes back as the label.
    for (const auto* name : { "Original", "", "drums" })
    {
        const auto result = arranger.regenerate (chordProgressionInput(), makeParams ({}), name);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.variantLabel, name);
    }
    EXPECT_TRUE (arranger.calls.empty());
    EXPECT_TRUE (fileNamesIn (outputFolder()).isEmpty());
}

// The tracks of a song are assembled from its phases, so one of them cannot be made alone. The ten
// drum calls, one for each phase, show that the whole song was built although just the bass was
// requested.
TEST (ArrangerSingleTrackRequests, InASongTheWholeSongIsRebuiltAndOnlyTheTrackKept)
{
    ScriptedTracks arranger;
    const auto result = arranger.regenerate (chordProgressionInput(), makeParams ({ { "structure", "Song" } }), "Bass", 0);

    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.variantLabel, "Bass");
    EXPECT_EQ (fileNamesIn (outputFolder()), juce::StringArray { juce::File (result.outputFile).getFileName() });
    // The last event lies at tick 76800, an average of 7680 for each of the ten phases, so the
    // file covers the song and not a single loop.
    EXPECT_EQ (readMidiFile (juce::File (result.outputFile)).getTrack (0)->getEndTime(), 76800.0);
    EXPECT_EQ (arranger.callsOf (Part::drums).size(), 10u);
    EXPECT_TRUE (logContains ("Arranger: Single-track Song regen 'Bass' OK"));
}

// A song made from chord input has no "Chords" track, whereas in loop form the same request gives
// the melody part under that name. The result has an error but no label, and the files of the
// rebuilt song are removed.
TEST (ArrangerSingleTrackRequests, InASongATrackThatIsNotThereIsReportedMissing)
{
    ScriptedTracks arranger;
    const auto chordsOfAChordInput =
        arranger.regenerate (chordProgressionInput(), makeParams ({ { "structure", "Song" }, { "numBars", 1 } }), "Chords");

    EXPECT_FALSE (chordsOfAChordInput.success);
    EXPECT_EQ (chordsOfAChordInput.errorMessage, "Song regen: track 'Chords' not found");
    EXPECT_TRUE (chordsOfAChordInput.variantLabel.isEmpty());
    EXPECT_TRUE (fileNamesIn (outputFolder()).isEmpty());
    EXPECT_TRUE (logContains ("Arranger: Single-track Song regen 'Chords' FAILED"));
}

struct RealTrackCase
{
    const char* inputType;
    const char* track;
};

void PrintTo (const RealTrackCase& c, std::ostream* os)
{
    *os << c.track << " from " << c.inputType;
}

// Separate from ArrangerSingleTrack because real output varies in its notes, so these rows name no
// expected part.
class ArrangerRealSingleTrack : public ::testing::TestWithParam<RealTrackCase>
{
};

TEST_P (ArrangerRealSingleTrack, RegeneratesEveryTrackTypeWithTheRealGenerators)
{
    ArrangerAlgorithm arranger;
    const auto& c = GetParam();
    // The input file has to agree with the input type in the request, since the real generators
    // read its notes.
    const auto input = juce::String (c.inputType) == "Chords" ? chordProgressionInput() : melodyInput();

    BaseAlgorithm::Parameters parameters;
    parameters.values = makeParams ({ { "genre", "RnB" }, { "numBars", 4 }, { "inputType", c.inputType } });
    parameters.seed = 12345;
    const auto result = arranger.processSingleTrack (input, outputFolder(), parameters, c.track);

    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.variantLabel, c.track);
    // Success alone would also allow an empty file, so the written notes are checked as well.
    EXPECT_FALSE (notesIn (result.outputFile).empty());
    EXPECT_EQ (fileNamesIn (outputFolder()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P (Tracks, ArrangerRealSingleTrack,
                          ::testing::Values (RealTrackCase { "Chords", "Melody" }, RealTrackCase { "Chords", "Bass" },
                                             RealTrackCase { "Chords", "Motif" }, RealTrackCase { "Chords", "Drums" },
                                             RealTrackCase { "Melody", "Chords" }, RealTrackCase { "Melody", "Bass" }));
} // namespace
