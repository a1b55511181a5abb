/*
 * Checks that regenerating a row reruns its algorithm on what the master roll holds now and puts
 * the result into the same row, and that a result arriving after the editor has closed changes
 * nothing. Both tests load a take, make one chordgen generation from it, add it to the manager and
 * keep a copy of its MIDI to compare with later.
 */
#include "EditorSnapshotFixture.h"

#include "core/engines/BackgroundJobs.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/shell/PluginEditor.h"
#include "ui/algorithms/AlgorithmRequestParameters.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Eight notes, one on each beat from 0 to 7, running through the motif twice. A transpose of 7
// turns 60, 64, 67, 72 into 67, 71, 74, 79.
std::vector<FixtureNote> melody (int transpose)
{
    std::vector<FixtureNote> notes;
    const int motif[] { 60, 64, 67, 72 };
    for (int beat = 0; beat < 8; ++beat)
        notes.push_back ({ motif[beat % 4] + transpose, (double) beat, 0.9, 100, 1 });
    return notes;
}

/** One generation of `cardId` made by the processor from the master input, as Generate adds it. */
Generation makeWithProcessor (OrvantisAudioProcessor& processor, const char* cardId, const juce::MidiBuffer& input, double loopSeconds)
{
    auto snapshot = defaultEditorSnapshot();
    snapshot.input.loopEnd = loopSeconds;
    const auto params = AlgorithmRequestParameters::forCard (*snapshot.findCard (cardId), snapshot);

    juce::Array<Generation> made;
    bool done = false;
    // The callback writes to the locals `made` and `done` by reference, so the function waits for
    // it before it returns.
    processor.executeAlgorithmsAsync (input, juce::Array<juce::String> { cardId }, params, [&] (juce::Array<Generation> results)
    {
        made = std::move (results);
        done = true;
    });
    EXPECT_TRUE (runMessageLoopUntil ([&done] { return done; }));
    // An empty result becomes a default Generation, which the tests catch by asserting that the id
    // is not empty.
    return made.isEmpty() ? Generation {} : made.getFirst();
}
} // namespace

TEST (EditorRegenerate, ARowsRegenerateRunsItsAlgorithmOnTheMasterInputAndReplacesItsMidi)
{
    OrvantisAudioProcessor processor;
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    auto& master = editor->getLeftPanel();
    auto& table = editor->getRightPanel().generationsTable;

    const auto first = makeBuffer (melody (0));
    master.loadMidiFromGeneration (first, 44100.0, 120.0, 4.0);

    auto generation = makeWithProcessor (processor, "chordgen", first, 4.0);
    ASSERT_TRUE (generation.id.isNotEmpty());
    processor.getGenerationManager().addGeneration (generation);
    // A copy, so it keeps the old MIDI when the row's own is replaced.
    const auto before = processor.getGenerationManager().getGenerations().getFirst().midi;

    // A new take, half as long, in the master roll.
    master.loadMidiFromGeneration (makeBuffer (melody (7)), 44100.0, 120.0, 2.0);
    table.onRegenerate ("chordgen", generation.id);

    // The result arrives later through the message loop, so the test polls until the row's bytes
    // differ from the copy.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        return ! (processor.getGenerationManager().getGenerations().getFirst().midi.data == before.data);
    }));
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));

    const auto& updated = processor.getGenerationManager().getGenerations().getFirst();
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 1);
    EXPECT_EQ (updated.id, generation.id);
    EXPECT_EQ (updated.filename, generation.filename);
    // The row was made with a loop of 4 seconds; 2.0 shows that the loop end comes from the take
    // now in the master roll.
    EXPECT_DOUBLE_EQ (updated.loopEndTime, 2.0);
    EXPECT_GT (countNoteOns (updated.midi), 0);
}

TEST (EditorRegenerate, ClosingTheEditorBeforeTheResultArrivesLeavesTheRowAsItWas)
{
    OrvantisAudioProcessor processor;
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    const auto take = makeBuffer (melody (0));
    editor->getLeftPanel().loadMidiFromGeneration (take, 44100.0, 120.0, 4.0);

    const auto generation = makeWithProcessor (processor, "chordgen", take, 4.0);
    ASSERT_TRUE (generation.id.isNotEmpty());
    processor.getGenerationManager().addGeneration (generation);
    const auto before = processor.getGenerationManager().getGenerations().getFirst().midi;

    editor->getRightPanel().generationsTable.onRegenerate ("chordgen", generation.id);
    // The message loop has not run since the request, so the editor goes away before any result
    // can be delivered through it.
    editor.reset();

    // The order matters: the jobs must finish first, so that whatever they post is in the queue
    // when the next line runs it. Only then does an unchanged row prove anything.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    EXPECT_TRUE (runPendingMessages());
    EXPECT_TRUE (processor.getGenerationManager().getGenerations().getFirst().midi.data == before.data);
}
