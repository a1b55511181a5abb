// What Generate makes: direct results, post-processing runs, names, loops and the armed result.

#include "ChordFitTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/quick/ChordFitResults.h"
#include "ui/quick/ChordFitTab.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::chordfit;

namespace
{
/** The tab with both inputs loaded and its requests caught instead of run. */
struct Rig
{
    // One caught request. Keeping onDone lets a test decide when each run ends and with what
    // result, so the state in between can be checked.
    struct Call
    {
        juce::MidiBuffer input;
        juce::StringArray ids;
        juce::var params;
        GenerateRequestDispatcher::Completion onDone;
    };

    Rig()
    {
        // The tab is laid out by hand because no editor holds it, and the simulated clicks need
        // components with real bounds.
        tab.setSize (450, 360);
        tab.setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
        tab.setRequestSender (
            [this] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params,
                    GenerateRequestDispatcher::Completion onDone) {
                calls.push_back ({ input, ids, params, std::move (onDone) });
            });
    }

    void loadInputs()
    {
        tab.loadChordFile (writeChordFile ("chords.mid"));
        tab.loadMelodyFile (writeMelodyFile ("melody.mid", 4));
        ASSERT_TRUE (tab.getPrimaryGenerateButton().isEnabled());
    }

    // Flips each card rather than setting it, so passing 0 turns off the None card that starts out
    // selected.
    void selectCards (std::initializer_list<int> cards)
    {
        for (const auto i : cards)
            tab.getAlgorithmCard (i).setSelected (! tab.getAlgorithmCard (i).isSelected);
    }

    void generate() { clickAt (tab.getPrimaryGenerateButton(), tab.getPrimaryGenerateButton().getLocalBounds().getCentre()); }

    /** A run's answer: one generation named as the runner names them. */
    static juce::Array<Generation> runResult (const juce::String& algorithmId, double loopEnd = 8.0)
    {
        // The default loop end of 8.0 differs on purpose from the melody's own 7.975 seconds, so a
        // test can tell which of the two a result ended up with.
        auto generation = makeTestGeneration ("x", "runner", algorithmId);
        generation.filename = algorithmId + "_v1_1.mid";
        generation.loopEndTime = loopEnd;
        return { generation };
    }

    const juce::Array<Generation>& generations() { return processor.getGenerationManager().getGenerations(); }

    // The tab is constructed from the processor and has to be declared after it, so that it is
    // also destroyed first.
    OrvantisAudioProcessor processor;
    ChordFitTab tab { processor };
    juce::StringArray alerts;
    std::vector<Call> calls;
};
} // namespace

TEST (ChordFitGenerate, WithoutBothInputsItSaysWhatIsMissing)
{
    Rig rig;
    // The handler is called directly, so the check does not depend on whether the button accepts a
    // click. With both inputs absent only the chord message comes; the melody message follows once
    // chords are loaded.
    rig.tab.onGenerateClicked();
    rig.tab.loadChordFile (writeChordFile ("chords.mid"));
    rig.tab.onGenerateClicked();
    EXPECT_EQ (rig.alerts,
               juce::StringArray (
                   { "No Chord Reference: Please load a chord progression first.", "No Melody: Please load or record a melody first." }));
    EXPECT_TRUE (rig.generations().isEmpty());
}

TEST (ChordFitGenerate, CountThreeMakesThreeMappedResultsTheFirstArmed)
{
    Rig rig;
    rig.loadInputs();
    clickAt (*rig.tab.getCountSelector().chips[2], { 5, 5 });
    rig.generate();

    ASSERT_EQ (rig.generations().size(), 3);
    EXPECT_TRUE (rig.calls.empty());
    EXPECT_TRUE (rig.alerts.isEmpty());
    EXPECT_EQ (rig.tab.getPrimaryGenerateButton().getText(), "GENERATE");
    EXPECT_TRUE (rig.tab.getPrimaryGenerateButton().isEnabled());

    // The expected buffer is made with the same mapping and conversion functions the tab relies
    // on, in nearest-note mode at 120 BPM. Only its event count is compared below, not its
    // pitches.
    const auto expectedMidi = ChordFitResults::toSamples (
        ChordFit::applyChordFit (rig.tab.getMelodySequence(), 480, rig.tab.getChordData(), ChordFit::MappingMode::nearestNote), 480,
        rig.processor.getUsableSampleRate(), 120.0);
    for (int i = 0; i < 3; ++i)
    {
        // Names count from 1, so the result at index 0 starts with "chordfit_1_".
        const auto& g = rig.generations().getReference (i);
        EXPECT_TRUE (g.filename.startsWith ("chordfit_" + juce::String (i + 1) + "_")) << g.filename;
        EXPECT_TRUE (g.filename.endsWith (".mid"));
        EXPECT_EQ (g.transformationType, "chordfit");
        EXPECT_EQ (g.algorithmName, "chordfit");
        EXPECT_TRUE (g.parameters.isVoid());
        EXPECT_TRUE (g.targetReceiverUuid.isEmpty());
        EXPECT_DOUBLE_EQ (g.loopStartTime, 0.0);
        // Four bars of eighth notes: the last note-off at 15.95 beats.
        EXPECT_NEAR (g.loopEndTime, 15.95 * 0.5, 1e-6);
        // The 32 melody notes make 64 events, one note-on and one note-off each, and the mapping
        // must neither drop nor add any.
        EXPECT_EQ (g.midi.getNumEvents(), expectedMidi.getNumEvents());
        EXPECT_EQ (countNoteOns (g.midi), 32);
    }
    EXPECT_EQ (rig.processor.getArmedGenerationId(), rig.generations().getReference (0).id);

    EXPECT_TRUE (logContains ("ChordFitTab: Loaded chord reference from chords.mid, 4 chords detected"));
    EXPECT_TRUE (logContains ("ChordFitTab: Loaded melody from melody.mid, 64 events"));
    EXPECT_TRUE (logContains ("ChordFitTab: Applied chord fit, mode=nearest, input events=64, output events=64"));
}

TEST (ChordFitGenerate, ResultNamesStayUniqueAcrossClicksInOneSecond)
{
    Rig rig;
    rig.loadInputs();
    clickAt (*rig.tab.getCountSelector().chips[1], { 5, 5 });
    rig.generate();
    rig.generate();
    rig.generate();

    // Three clicks with a count of two give six results. Duplicates are left out of this list, so
    // its size falls below six if a name is used twice.
    juce::StringArray names;
    for (const auto& g : rig.generations())
        names.addIfNotAlreadyThere (g.filename);
    EXPECT_EQ (rig.generations().size(), 6);
    EXPECT_EQ (names.size(), 6) << names.joinIntoString (", ");
}

TEST (ChordFitGenerate, NoneAndACardGiveDirectResultsThenOneRunPerCount)
{
    Rig rig;
    rig.loadInputs();
    rig.selectCards ({ 1 }); // Shuffle beside None
    clickAt (*rig.tab.getCountSelector().chips[1], { 5, 5 });
    rig.generate();

    // The two direct results exist as soon as the click returns, while the two card runs wait for
    // their completions and keep the button disabled.
    ASSERT_EQ (rig.generations().size(), 2);
    ASSERT_EQ (rig.calls.size(), 2u);
    EXPECT_FALSE (rig.tab.getPrimaryGenerateButton().isEnabled());
    EXPECT_EQ (rig.tab.getPrimaryGenerateButton().getText(), "Processing...");
    for (const auto& call : rig.calls)
    {
        EXPECT_EQ (call.ids, juce::StringArray { "chordmelodyshuffle" });
        ASSERT_NE (call.params.getDynamicObject(), nullptr);
        EXPECT_EQ (call.params.getDynamicObject()->getProperties().size(), 1);
        // The run is told the melody's length, 15.95 beats at half a second each, or 7.975
        // seconds.
        EXPECT_NEAR ((double) call.params["loopDurationSeconds"], 15.95 * 0.5, 1e-6);
        EXPECT_EQ (countNoteOns (call.input), 32);
    }

    // Taken from a direct result before the runs deliver, as the length that the delivered results
    // must also get.
    const auto hostSeconds = rig.generations().getReference (0).loopEndTime;
    rig.calls[0].onDone (Rig::runResult ("chordmelodyshuffle"));
    rig.calls[1].onDone (Rig::runResult ("chordmelodyshuffle"));

    ASSERT_EQ (rig.generations().size(), 4);
    for (int i = 2; i < 4; ++i)
    {
        const auto& g = rig.generations().getReference (i);
        EXPECT_EQ (g.transformationType, "chordfit+chordmelodyshuffle");
        EXPECT_TRUE (g.filename.startsWith ("chordfit_chordmelodyshuffle_v1_1")) << g.filename;
        // The run answered with a loop end of 8.0, which must have been replaced by the melody's
        // length.
        EXPECT_DOUBLE_EQ (g.loopEndTime, hostSeconds);
    }
    // Both runs answer with the same file name, so the tab itself has to make the stored names
    // differ.
    EXPECT_NE (rig.generations().getReference (2).filename, rig.generations().getReference (3).filename);
    EXPECT_EQ (rig.processor.getArmedGenerationId(), rig.generations().getReference (0).id) << "the click's first result stays armed";
    EXPECT_TRUE (rig.tab.getPrimaryGenerateButton().isEnabled());
    EXPECT_EQ (rig.tab.getPrimaryGenerateButton().getText(), "GENERATE");
    EXPECT_TRUE (rig.alerts.isEmpty());
}

TEST (ChordFitGenerate, OnlyCardsGiveOnlyRunsTheFirstDeliveredArmedAndAllFailingIsToldOnce)
{
    Rig rig;
    rig.loadInputs();
    rig.selectCards ({ 0, 4, 6 }); // None off, Acid and Extract Bass on
    clickAt (*rig.tab.getCountSelector().chips[2], { 5, 5 });
    rig.generate();
    ASSERT_TRUE (rig.generations().isEmpty());
    // The count sets the number of runs, not the cards: two cards and a count of three give three
    // requests, each carrying both ids in card order.
    ASSERT_EQ (rig.calls.size(), 3u);
    EXPECT_EQ (rig.calls[0].ids, juce::StringArray ({ "acidbass", "bassfromchord" }));

    // The first run comes back empty, so the armed result has to be the first one delivered, here
    // from the second run.
    rig.calls[0].onDone ({});
    rig.calls[1].onDone (Rig::runResult ("acidbass"));
    EXPECT_EQ (rig.processor.getArmedGenerationId(), rig.generations().getReference (0).id);
    rig.calls[2].onDone ({});
    EXPECT_TRUE (rig.alerts.isEmpty()) << "one run delivered";
    EXPECT_TRUE (rig.tab.getPrimaryGenerateButton().isEnabled());

    // Drops the answered requests, so that the loop below completes only those of the second
    // click.
    rig.calls.clear();
    rig.generate();
    for (auto& call : rig.calls)
        call.onDone ({});
    // Three empty answers must lead to a single message, shown once the whole click has produced
    // nothing.
    EXPECT_EQ (rig.alerts, juce::StringArray { "Generation Failed: No variations were generated." });
    EXPECT_TRUE (rig.tab.getPrimaryGenerateButton().isEnabled());
}

TEST (ChordFitGenerate, NoCardAtAllGivesOnlyDirectResults)
{
    Rig rig;
    rig.loadInputs();
    // Flips None off and selects nothing else, which must still give the direct result.
    rig.selectCards ({ 0 });
    rig.generate();
    EXPECT_EQ (rig.generations().size(), 1);
    EXPECT_TRUE (rig.calls.empty());
}

TEST (ChordFitGenerate, AMelodyWithoutLengthNeverGivesANegativeLoopEnd)
{
    // Every event at tick 0: no length in ticks and none in seconds.
    Rig rig;
    const auto file = home().getChildFile ("instant.mid");
    // One note with its start and its end both at beat 0. The sequence has events, so generating
    // is allowed, yet its length is zero.
    ASSERT_TRUE (writeMidiFile (file, { { 60, 0.0, 0.0 } }));
    rig.tab.loadChordFile (writeChordFile ("chords.mid"));
    rig.tab.loadMelodyFile (file);
    ASSERT_GT (rig.tab.getMelodySequence().getNumEvents(), 0);
    rig.selectCards ({ 2 });
    rig.generate();

    ASSERT_EQ (rig.generations().size(), 1);
    EXPECT_GE (rig.generations().getReference (0).loopEndTime, 0.0);
    ASSERT_EQ (rig.calls.size(), 1u);
    EXPECT_GE ((double) rig.calls[0].params["loopDurationSeconds"], 0.0);
    // With no melody length to impose, the loop end of 2.0 from the answer must survive, unlike
    // the 8.0 that is replaced when the melody has a length.
    rig.calls[0].onDone (Rig::runResult ("melodyvariationmarkov", 2.0));
    EXPECT_DOUBLE_EQ (rig.generations().getReference (1).loopEndTime, 2.0) << "the run's own loop stands";
}

namespace
{
// One set of inputs for makeTiming. A negative length stands for one that is not known, and a
// negative lastTick makes the test pass an empty sequence.
struct TimingCase
{
    const char* what;
    double lengthTicks;
    double lengthSeconds;
    double lastTick;
    double hostTempo;
    double recordingTempo;
    double expectedHostSeconds;
    double expectedRecordingSeconds;
};

// gtest finds this by argument-dependent lookup and prints the case's description instead of the
// raw bytes of the struct.
void PrintTo (const TimingCase& c, std::ostream* os)
{
    *os << c.what;
}

class ChordFitTiming : public ::testing::TestWithParam<TimingCase>
{
};
} // namespace

TEST_P (ChordFitTiming, LoopLengthsFollowTheMelodysLengthAndTheTempos)
{
    const auto& c = GetParam();
    juce::MidiMessageSequence mapped;
    // The note starts at tick 0, so its length is also the tick of the last event. Without it the
    // sequence stays empty.
    if (c.lastTick >= 0.0)
        mapped = melodyNote (60, 0.0, c.lastTick);
    const auto timing = ChordFitResults::makeTiming (mapped, 480, c.lengthTicks, c.lengthSeconds, 44100.0, c.hostTempo, c.recordingTempo);
    EXPECT_DOUBLE_EQ (timing.hostSeconds, c.expectedHostSeconds) << c.what;
    EXPECT_DOUBLE_EQ (timing.recordingSeconds, c.expectedRecordingSeconds) << c.what;
}

// In the first case 1920 ticks at 480 per beat are 4 beats: 2 seconds at the host's 120 BPM and 4
// at the recording's 60. Without a length, the last event at tick 960 gives 2 beats, or 1 second
// at 120.
INSTANTIATE_TEST_SUITE_P (Cases, ChordFitTiming,
                          ::testing::Values (TimingCase { "its own length", 1920.0, 2.0, 960.0, 120.0, 60.0, 2.0, 4.0 },
                                             TimingCase { "the last event", -1.0, -1.0, 960.0, 120.0, 120.0, 1.0, 1.0 },
                                             TimingCase { "no host tempo is 120", -1.0, -1.0, 960.0, 0.0, 0.0, 1.0, 1.0 },
                                             TimingCase { "no length, its seconds", 0.0, 3.0, 0.0, 120.0, 120.0, 3.0, 3.0 },
                                             TimingCase { "no length at all is the whole clip", -1.0, -1.0, 0.0, 120.0, 120.0, 0.0, 0.0 },
                                             TimingCase { "nothing mapped", -1.0, -1.0, -1.0, 120.0, 120.0, 0.0, 0.0 }));

TEST (ChordFitGenerate, SamplePositionsAreTruncatedAtEachTempo)
{
    // The note starts at tick 1 and lasts 479 ticks, so its note-off is at tick 480, which is 480
    // x 55.125 = 26460 samples. The note-on at 55.125 becomes 55.
    const auto buffer = ChordFitResults::toSamples (melodyNote (60, 1.0, 479.0), 480, 44100.0, 100.0);
    std::vector<int> positions;
    for (const auto m : buffer)
        positions.push_back (m.samplePosition);
    // 1 tick = 44100 x 60 / (100 x 480) = 55.125 samples.
    EXPECT_EQ (positions, (std::vector<int> { 55, 26460 }));
}
