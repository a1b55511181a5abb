/*
 * Checks that regenerating replaces the content of an existing generation and keeps its row.
 * Algorithm results go through the real request runner: the controller sends the stored settings
 * with the current loop, a background job does the work, and a posted message brings the result
 * back, so these tests wait for an update or call settle. From-scratch results are made directly
 * during the call and can be checked right after it. A listener on the generation manager counts
 * the changes, which lets a test prove that nothing happened.
 */
#include "EditorSnapshotFixture.h"

#include "core/engines/BackgroundJobs.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/RegenerateInPlace.h"
#include "ui/views/PianoRoll.h"
#include "ui/widgets/PrimaryButton.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Counts the manager's calls that tell the table a generation changed. */
struct UpdateCounter : GenerationManager::Listener
{
    // Called for a generation replaced in place as well as for a new one, so tests compare the
    // count with an earlier reading and not with zero.
    void generationAdded (const Generation& generation) override
    {
        ++updates;
        lastId = generation.id;
    }
    int updates = 0;
    juce::String lastId;
};

// Eight beats, the four-note motif twice. At 120 BPM that is 8 x 0.5 = 4.0 seconds, the length the
// fixture loads it with. A transpose of 5 turns 60, 62, 64, 67 into 65, 67, 69, 72.
std::vector<FixtureNote> melody (int transpose)
{
    std::vector<FixtureNote> notes;
    const int motif[] { 60, 62, 64, 67 };
    for (int beat = 0; beat < 8; ++beat)
        notes.push_back ({ motif[beat % 4] + transpose, (double) beat, 0.9, 100, 1 });
    return notes;
}

/** A recorded take in the master roll, the real processor and its request runner, and the
    controller the editor's regenerate reaches. */
struct RegenerateFixture
{
    RegenerateFixture()
    {
        panel.addAndMakeVisible (button);
        controller = std::make_unique<AlgorithmGenerateController> (processor, panel, button);
        controller->setAlertPresenter ([this] (const juce::String& title, const juce::String&) { alerts.add (title); });
        processor.getGenerationManager().addListener (&counter);
        loadTake (melody (0), 4.0);
    }

    // The counter is declared after the processor and so is destroyed before it; without this the
    // manager would keep a pointer to a dead listener.
    ~RegenerateFixture() { processor.getGenerationManager().removeListener (&counter); }

    // The take goes to two places: the processor, which decides whether there is a recording, and
    // the roll, from which the input is read. Loading just one of them would leave the two out of
    // step.
    void loadTake (const std::vector<FixtureNote>& notes, double seconds)
    {
        const auto buffer = makeBuffer (notes);
        processor.installMasterTake (buffer, 120.0);
        roll.setMidiData (buffer, 44100.0, seconds, 120.0);
    }

    /** Generate with one card on, through the real runner, until the click has completed. */
    void generate (const char* cardId, int count)
    {
        // The lambda runs when the controller asks for a snapshot, so it sees the roll as it is
        // then. It stores the cardId pointer and not the text, which suits the string literals
        // passed here.
        controller->takeSnapshot = [this, cardId, count]
        {
            auto snapshot = defaultEditorSnapshot();
            varyNothing (snapshot);
            switchOn (snapshot, { cardId });
            snapshot.resultsCount = count;
            snapshot.input = AlgorithmInput::fromPianoRoll (&roll);
            return snapshot;
        };
        controller->onGenerateButtonClicked();
        // A failed ASSERT leaves this helper but not the calling test, so callers check the number
        // of generations themselves.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! controller->isGenerating(); }));
    }

    bool waitForUpdate (int updatesBefore)
    {
        return runMessageLoopUntil ([this, updatesBefore] { return counter.updates > updatesBefore; });
    }

    /** Lets every request end and its posted completion run (or be dropped). */
    void settle()
    {
        // The order matters: the jobs post their completions to the message queue, so running the
        // messages first could miss some of them.
        EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
        EXPECT_TRUE (runPendingMessages());
    }

    Generation& generation (int index)
    {
        auto& manager = processor.getGenerationManager();
        // The list is looked up by position, then the generation by id to get one that can be
        // changed. The reference points into the manager, so fetch it again after generations are
        // added or removed. The index must exist.
        return *manager.findGeneration (manager.getGenerations().getReference (index).id);
    }

    OrvantisAudioProcessor processor;
    juce::Component panel;
    PrimaryButton button { "Generate" };
    PianoRoll roll;
    UpdateCounter counter;
    juce::StringArray alerts;
    std::unique_ptr<AlgorithmGenerateController> controller;
};

// Takes over `settings`: the juce::var counts references and deletes the object with its last
// user. The tempo of 0.0 means that none is known, and the unusual loop end of 7.5 shows whether
// regenerating keeps it.
Generation fromScratchGeneration (const juce::String& algorithmId, juce::DynamicObject* settings)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = algorithmId + ".mid";
    generation.algorithmName = algorithmId;
    generation.transformationType = "From scratch";
    generation.parameters = juce::var (settings);
    generation.midi = makeBuffer ({ { 60, 0.0, 1.0 } });
    generation.generationTempo = 0.0;
    generation.sampleRateHz = 44100.0;
    generation.loopEndTime = 7.5;
    return generation;
}

// The object has no owner until it is put into a juce::var, so each call must be wrapped at once.
juce::DynamicObject* chordMarkovSettings()
{
    auto* settings = new juce::DynamicObject();
    settings->setProperty ("mode", "minor");
    settings->setProperty ("genre", "house");
    settings->setProperty ("mood", "dark");
    settings->setProperty ("keyIndex", 9);
    settings->setProperty ("numBars", 2);
    settings->setProperty ("rhythm", "Sustained 1 bar");
    settings->setProperty ("complexity", "Triad (3 notes)");
    return settings;
}
} // namespace

TEST (RegenerateInPlace, AnAlgorithmResultIsMadeAgainFromTheNewTakeAndKeepsItsRow)
{
    RegenerateFixture f;
    // With Vary off this is one request for 4 results, and so each row stores variationCount 4.
    // Regenerating the first row sends that 4 again, though it needs one result.
    f.generate ("chordgen", 4);
    ASSERT_EQ (f.processor.getGenerationManager().getNumGenerations(), 4);

    auto& row = f.generation (0);
    // These are copies, since `row` refers to the generation that is about to be replaced.
    const auto id = row.id, filename = row.filename;
    const auto oldMidi = row.midi;
    f.processor.getGenerationManager().toggleFavorite (id);
    f.processor.getGenerationManager().setTargetReceiverUuid (id, "receiver-x");
    row.loopStartTime = 1.0; // a loop the user trimmed on the row
    // Differs from the take's 120, so the check below can tell a new tempo from one left over.
    row.generationTempo = 90.0;
    EXPECT_EQ ((int) row.parameters["variationCount"], 4);

    // A new, shorter take a fourth higher.
    f.loadTake (melody (5), 2.0);
    const auto updatesBefore = f.counter.updates;
    f.controller->regenerateWithAlgorithm ("chordgen", id, &f.roll);
    ASSERT_TRUE (f.waitForUpdate (updatesBefore));
    // The first update proves that the row changed. Settling afterwards gives the other results
    // time to show up as extra rows before the count is checked.
    f.settle();

    EXPECT_EQ (f.counter.lastId, id);
    EXPECT_EQ (f.processor.getGenerationManager().getNumGenerations(), 4); // the other three results go nowhere
    const auto& updated = f.generation (0);
    EXPECT_EQ (updated.id, id);
    EXPECT_EQ (updated.filename, filename);
    EXPECT_TRUE (updated.isFavorite);
    EXPECT_EQ (updated.targetReceiverUuid, "receiver-x");
    EXPECT_EQ (updated.algorithmName, "chordgen");
    EXPECT_EQ ((int) updated.parameters["variationCount"], 4);

    // The loop region and tempo are the new result's.
    EXPECT_DOUBLE_EQ (updated.loopStartTime, 0.0);
    EXPECT_DOUBLE_EQ (updated.loopEndTime, 2.0);
    EXPECT_DOUBLE_EQ (updated.generationTempo, 120.0);
    EXPECT_GT (countNoteOns (updated.midi), 0);
    // Event positions are in samples, so the 2-second loop ends at 2.0 x 44100 = 88200.
    EXPECT_LE (updated.midi.getLastEventTime(), 2.0 * 44100.0);
    // Compares the raw bytes of the buffers, which cover positions as well as notes.
    EXPECT_FALSE (updated.midi.data == oldMidi.data);
    EXPECT_TRUE (f.alerts.isEmpty());
}

TEST (RegenerateInPlace, TheRequestCarriesTheStoredSettingsWithTheCurrentLoopAndChords)
{
    // The last three entries describe an older loop and differ from the input below, so a value
    // that was wrongly carried over would show.
    auto* stored = new juce::DynamicObject();
    stored->setProperty ("complexity", "9th (5 notes)");
    stored->setProperty ("variationCount", 4);
    stored->setProperty ("precomputedChords", juce::Array<juce::var> { juce::var() });
    stored->setProperty ("chordTempo", 80.0);
    stored->setProperty ("loopDurationSeconds", 8.0);
    const juce::var storedParameters (stored);

    AlgorithmInput input;
    input.hasPianoRoll = true;
    input.loopStart = 1.0;
    input.loopEnd = 3.5;
    input.tempo = 100.0;
    // The chord ends at 2.0 and the loop starts at 1.0, so its end counted from the loop start is
    // 2.0 - 1.0 = 1.0. The loop itself lasts 3.5 - 1.0 = 2.5 seconds.
    input.chords = { { 2, "Minor", 0.0, 2.0 } };

    const auto params = RegenerateInPlace::buildParameters (storedParameters, input);
    EXPECT_EQ (textOf (params, "complexity"), "9th (5 notes)");
    EXPECT_EQ ((int) params["variationCount"], 4);
    EXPECT_DOUBLE_EQ ((double) params["loopDurationSeconds"], 2.5);
    EXPECT_DOUBLE_EQ ((double) params["chordTempo"], 100.0);
    ASSERT_EQ (params["precomputedChords"].size(), 1);
    EXPECT_DOUBLE_EQ ((double) params["precomputedChords"][0]["endTime"], 1.0);
    // The stored settings come first and keep their order; the current values are set over them.
    EXPECT_EQ (params.getDynamicObject()->getProperties().getName (0).toString(), "complexity");
    EXPECT_DOUBLE_EQ ((double) storedParameters["loopDurationSeconds"], 8.0); // the stored object is not touched

    // Old chords must not survive when the current loop has none, so both the chords and their
    // tempo are removed and not left at the stored values.
    input.chords.clear();
    const auto withoutChords = RegenerateInPlace::buildParameters (storedParameters, input);
    EXPECT_FALSE (withoutChords.getDynamicObject()->hasProperty ("precomputedChords"));
    EXPECT_FALSE (withoutChords.getDynamicObject()->hasProperty ("chordTempo"));

    // Without stored settings the result is still an object that carries the loop length.
    EXPECT_DOUBLE_EQ ((double) RegenerateInPlace::buildParameters ({}, input)["loopDurationSeconds"], 2.5);
}

TEST (RegenerateInPlace, WithoutATakeTheUserIsToldAndNothingChanges)
{
    RegenerateFixture f;
    f.generate ("shrinkexpand", 1);
    ASSERT_EQ (f.processor.getGenerationManager().getNumGenerations(), 1);
    const auto id = f.generation (0).id;
    const auto before = f.generation (0).midi;

    // Two ways to have no usable take: a recording in progress, then no piano roll at all. Each
    // gives its own alert.
    f.processor.startRecording();
    f.controller->regenerateWithAlgorithm ("shrinkexpand", id, &f.roll);
    f.processor.stopRecording();
    f.controller->regenerateWithAlgorithm ("shrinkexpand", id, nullptr);
    f.settle();

    EXPECT_EQ (f.alerts, (juce::StringArray { "No Recording", "No Recording" }));
    EXPECT_TRUE (f.generation (0).midi.data == before.data);
}

TEST (RegenerateInPlace, AnUnknownGenerationOrAnEmptyResultChangesNothing)
{
    RegenerateFixture f;
    f.generate ("shrinkexpand", 1);
    const auto id = f.generation (0).id;
    const auto before = f.generation (0).midi;
    const auto updatesBefore = f.counter.updates;

    // A row that does not exist has nowhere to put a result, and this passes without an alert.
    f.controller->regenerateWithAlgorithm ("shrinkexpand", "no-such-generation", &f.roll);
    f.controller->regenerateWithAlgorithm ("not-an-algorithm", id, &f.roll); // no algorithm of that id: the user is told
    f.settle();

    EXPECT_EQ (f.counter.updates, updatesBefore);
    EXPECT_TRUE (f.generation (0).midi.data == before.data);
    EXPECT_EQ (f.alerts, juce::StringArray ("Cannot Regenerate"));
}

TEST (RegenerateInPlace, AResultForADeletedGenerationOrAClosedPanelIsDropped)
{
    RegenerateFixture f;
    f.generate ("chordgen", 2);
    ASSERT_EQ (f.processor.getGenerationManager().getNumGenerations(), 2);
    const auto deletedId = f.generation (0).id;
    const auto keptId = f.generation (1).id;
    const auto keptMidi = f.generation (1).midi;

    f.controller->regenerateWithAlgorithm ("chordgen", deletedId, &f.roll);
    // The result can reach the manager only through the message loop, which has not run since the
    // request, so the deletion comes first.
    f.processor.getGenerationManager().removeGenerationsUndoable (juce::StringArray (deletedId));

    f.controller->regenerateWithAlgorithm ("chordgen", keptId, &f.roll);
    f.controller.reset(); // the editor closes before the results arrive
    // Read after the deletion and the reset but before any message runs, so a late result would
    // raise the count.
    const auto updatesBefore = f.counter.updates;
    f.settle();

    EXPECT_EQ (f.counter.updates, updatesBefore);
    ASSERT_EQ (f.processor.getGenerationManager().getNumGenerations(), 1);
    // With the first row gone, the kept generation has moved to index 0.
    EXPECT_TRUE (f.generation (0).midi.data == keptMidi.data);
}

TEST (RegenerateInPlace, AChordMarkovResultIsDrawnAgainWithAFreshSeedAndNoTakeNeeded)
{
    RegenerateFixture f;
    // Removes what could supply a tempo or a take: the host reports 0, the take is empty, and the
    // generation itself has tempo 0.0. The fallback of 120 is then what remains.
    reportHostTempo (f.processor, 0.0);
    f.processor.installMasterTake ({}, 120.0);
    f.processor.getGenerationManager().addGeneration (fromScratchGeneration ("chord-markov", chordMarkovSettings()));
    const auto id = f.generation (0).id;

    f.controller->regenerateWithAlgorithm ("chord-markov", id, nullptr);

    // Checked without waiting, as the result is made inside the call above.
    const auto& regenerated = f.generation (0);
    EXPECT_GT (countNoteOns (regenerated.midi), 1);
    EXPECT_DOUBLE_EQ (regenerated.generationTempo, 120.0); // neither the generation nor the host has one
    EXPECT_DOUBLE_EQ (regenerated.loopEndTime, 7.5);
    EXPECT_EQ (regenerated.filename, "chord-markov.mid");
    EXPECT_TRUE (f.alerts.isEmpty());

    // Two fresh seeds rarely draw the same two bars; over a few tries they must differ.
    bool changed = false;
    // Stops at the first difference. Eight equal draws in a row would point to a seed that does
    // not change.
    for (int attempt = 0; attempt < 8 && ! changed; ++attempt)
    {
        const auto previous = f.generation (0).midi;
        f.controller->regenerateWithAlgorithm ("chord-markov", id, nullptr);
        changed = ! (f.generation (0).midi.data == previous.data);
    }
    EXPECT_TRUE (changed);
}

TEST (RegenerateInPlace, AMelodyPatternWithoutPhrasingIsMadeAgainAndNothingHappensWhileRecording)
{
    RegenerateFixture f;
    // Has no entry for phrasing, so making the pattern must cope with the key being absent.
    auto* settings = new juce::DynamicObject();
    settings->setProperty ("keyIndex", 2);
    settings->setProperty ("mode", "dorian");
    settings->setProperty ("noteLength", "Short");
    settings->setProperty ("numBars", 2);
    auto generation = fromScratchGeneration ("melody-pattern", settings);
    generation.generationTempo = 100.0;
    f.processor.getGenerationManager().addGeneration (generation);

    // A fixed seed makes this direct call repeatable. It shows that the settings alone yield notes
    // before the controller is involved.
    juce::Random seeded (7);
    const auto expectedShape = RegenerateInPlace::makeFromScratch ("melody-pattern", generation.parameters, 100.0, 44100.0, seeded);
    EXPECT_GT (countNoteOns (expectedShape), 0);

    f.processor.startRecording();
    const auto updatesBefore = f.counter.updates;
    f.controller->regenerateWithAlgorithm ("melody-pattern", generation.id, &f.roll);
    EXPECT_EQ (f.counter.updates, updatesBefore);
    f.processor.stopRecording();

    f.controller->regenerateWithAlgorithm ("melody-pattern", generation.id, &f.roll);
    // Exactly one update more: the attempt during the recording was dropped and not held back for
    // later.
    EXPECT_EQ (f.counter.updates, updatesBefore + 1);
    EXPECT_GT (countNoteOns (f.generation (0).midi), 0);
    // The generation has a tempo of its own, so the 120 fallback does not apply.
    EXPECT_DOUBLE_EQ (f.generation (0).generationTempo, 100.0);
}

// Two mismatches that must give an empty buffer: a known algorithm whose settings are text and not
// an object, and proper settings for an algorithm that works from a take and cannot start from
// scratch.
TEST (RegenerateInPlace, FromScratchSettingsOfAnotherKindMakeNothing)
{
    juce::Random random;
    EXPECT_EQ (RegenerateInPlace::makeFromScratch ("chord-markov", juce::var ("text"), 120.0, 44100.0, random).getNumEvents(), 0);
    EXPECT_EQ (
        RegenerateInPlace::makeFromScratch ("shrinkexpand", juce::var (chordMarkovSettings()), 120.0, 44100.0, random).getNumEvents(), 0);
}
