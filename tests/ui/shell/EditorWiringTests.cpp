/*
 * Runs the complete editor window on a real processor and checks that an action in one panel
 * reaches the panel, worker or setting it should. The tests call the panels' own callbacks
 * directly rather than clicking, then read the outcome from log lines, processor state, a replaced
 * band worker or the update dialog. Band regeneration runs through the shared `BackgroundJobs`
 * instance, so a test that starts a worker waits for it before it ends. Effects that arrive later,
 * such as a started worker or a closed dialog, need the message loop to run before they can be
 * checked.
 */
#include "../UiTestSupport.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/settings/UpdateNotificationDialog.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace orvantis::test;

namespace
{
// The processor is declared before the editor, so it exists when the constructor body passes it on
// and is destroyed after the editor that refers to it.
struct WiredEditor
{
    WiredEditor() { editor = std::make_unique<OrvantisAudioProcessorEditor> (processor); }

    GenerationsTable& table() { return editor->getRightPanel().generationsTable; }
    LeftPanel& master() { return editor->getLeftPanel(); }

    // Two notes, one after the other, make four events, a note-on and a note-off for each. The
    // worker test below counts on that number.
    void recordTake() { processor.installMasterTake (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 } }), 120.0); }

    OrvantisAudioProcessor processor;
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
};

/** Catches what the band panel's worker was handed. */
struct CapturedTrack
{
    std::mutex lock;
    juce::String trackType, generationId;
    int takeEvents = -1;
    bool arrived = false;
};
} // namespace

// The id here has a capital A, while the band tests use "arranger". The match is on exact case, so
// this one is routed to the Pro tab.
TEST (EditorWiring, RegenerateSendsEveryIdButArrangerToTheProTab)
{
    WiredEditor wired;
    wired.table().onRegenerate ("Arranger", "0123456789abcdef");
    EXPECT_TRUE (logContains ("AlgorithmPanel: regenerating with Arranger"));
    EXPECT_FALSE (logContains ("ArrangerPanel::regenerateTrack"));
}

TEST (EditorWiring, BandRegenerationRefusesWhatItCannotRegenerate)
{
    WiredEditor wired;
    auto original = makeTestGeneration ("orig", "Band: Original", "arranger");
    auto plain = makeTestGeneration ("plain", "Shrink", "arranger");
    wired.processor.getGenerationManager().addGenerations ({ original, plain });

    wired.table().onRegenerate ("arranger", "0123456789abcdef0123456789abcdef0123");
    EXPECT_TRUE (logContains ("ArrangerPanel::regenerateTrack: generation not found: 01234567"));
    EXPECT_FALSE (logContains ("01234567 8"));

    // One name has the band prefix but is the original, the other has no band prefix. Both are
    // refused with the same message, so the lines are counted: a simple search would pass with
    // only one refusal.
    wired.table().onRegenerate ("arranger", original.id);
    wired.table().onRegenerate ("arranger", plain.id);
    int refusals = 0;
    for (const auto& line : logMessages())
        refusals += line.contains ("ArrangerPanel::regenerateTrack: cannot regen Original or unknown track type") ? 1 : 0;
    EXPECT_EQ (refusals, 2);

    // A valid track name gets past the name check and stops at the next one, because this test
    // never calls `recordTake()`.
    auto bass = makeTestGeneration ("bass", "Band: Bass", "arranger");
    wired.processor.getGenerationManager().addGeneration (bass);
    wired.table().onRegenerate ("arranger", bass.id);
    EXPECT_TRUE (logContains ("ArrangerPanel::regenerateTrack: no recorded MIDI available"));
}

TEST (EditorWiring, BandRegenerationHandsTheWorkerItsOwnCopies)
{
    WiredEditor wired;
    wired.recordTake();
    // The lower-case prefix with extra words and the trailing space are deliberate: "arranger
    // band: Bass Line " must reach the worker as "Bass Line".
    auto generation = makeTestGeneration ("bass", "arranger band: Bass Line ", "arranger");
    wired.processor.getGenerationManager().addGeneration (generation);

    // The worker holds its own share of this object, so it stays valid even if the assertion below
    // leaves the test while the job is still running.
    auto captured = std::make_shared<CapturedTrack>();
    wired.master().getArrangerPanel()->singleTrackWorker = [captured] (const BandTrackRequest& request, const BackgroundJobs::Ticket&)
    {
        const std::lock_guard<std::mutex> guard (captured->lock);
        captured->trackType = request.trackType;
        captured->generationId = request.generationId;
        captured->takeEvents = request.input.getNumEvents();
        // Set last and under the same lock as the other fields. Once the test sees it, the rest is
        // complete and no longer written, so the expectations can read it without locking.
        captured->arrived = true;
    };

    wired.table().onRegenerate ("arranger", generation.id);
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            const std::lock_guard<std::mutex> guard (captured->lock);
            return captured->arrived;
        }));
    EXPECT_EQ (captured->trackType, "Bass Line");
    EXPECT_EQ (captured->generationId, generation.id);
    EXPECT_EQ (captured->takeEvents, 4);
    // Lets the job end here, so that it isn't still counted as running when the next test starts.
    EXPECT_TRUE (runMessageLoopUntil ([] { return BackgroundJobs::getInstance().getNumRunningJobs() == 0; }));
}

TEST (EditorWiring, ClosingTheWindowDoesNotWaitForABandTrackWorker)
{
    auto wired = std::make_unique<WiredEditor>();
    wired->recordTake();
    auto generation = makeTestGeneration ("drums", "Band: Drums", "arranger");
    wired->processor.getGenerationManager().addGeneration (generation);

    // The worker runs on until the window is gone and the test lets it end: closing must not wait
    // for it (the deadline is only a safety net).
    std::atomic<bool> started { false }, released { false }, ended { false }, finished { false };
    // The lambda refers to flags on this test's stack, so all jobs must have ended before the test
    // returns; `waitForAllJobs` below sees to that.
    wired->master().getArrangerPanel()->singleTrackWorker = [&] (const BandTrackRequest&, const BackgroundJobs::Ticket& ticket)
    {
        started = true;
        const EventDeadline deadline;
        while (! released.load() && ! deadline.hasPassed())
            juce::Thread::sleep (1);
        // `finished` holds whether the ticket was cancelled, not that the worker ended, which is
        // what `ended` tells. It is written first, so it is settled by the time `ended` is true.
        finished = ticket.isCancelled();
        ended = true;
    };
    wired->table().onRegenerate ("arranger", generation.id);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return started.load(); }));

    // The worker is still looping here, since `released` is false. If the destructor waited for
    // it, only the deadline could end the loop, and `ended` would be true on the next line.
    wired.reset();
    EXPECT_FALSE (ended.load()) << "closing the window waited for the worker";
    released = true;

    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    EXPECT_TRUE (finished.load()) << "the worker learns that its panel has gone";
}

TEST (EditorWiring, PlusMasterStartsTheMasterWithAGenerationOnlyWithATake)
{
    WiredEditor wired;
    wired.processor.setPlayBothEnabled (true);

    wired.table().getPlayback().onPlaybackStarted();
    EXPECT_FALSE (wired.processor.isMasterStartPending()) << "no take yet";
    EXPECT_FALSE (wired.master().getPlayStopButton().isPlaying);

    wired.recordTake();
    // Installing the take only fills the processor; this hands the same notes to the master panel.
    // The length of 2.0 matches the take, whose second note runs from 1.0 to 2.0.
    wired.master().loadMidiFromGeneration (wired.processor.copyMasterTake(), 44100.0, 120.0, 2.0);
    wired.table().getPlayback().onPlaybackStarted();
    EXPECT_TRUE (wired.processor.isMasterStartPending());
    EXPECT_TRUE (wired.master().getPlayStopButton().isPlaying);

    wired.table().getPlayback().onPlaybackStopped();
    EXPECT_FALSE (wired.processor.isMasterStartPending());
    EXPECT_FALSE (wired.master().getPlayStopButton().isPlaying);
    EXPECT_EQ (wired.master().getPlayStopButton().pulsePhase, 0.0f);
}

TEST (EditorWiring, StoppingTheMasterStopsGenerationsOnlyWithPlusMaster)
{
    WiredEditor wired;
    // Marks row 3 as playing without any generation in the table; -1 stands for no playing row.
    wired.table().getPlayback().relocatePlayingRow (3);
    wired.master().getOnMasterPlayStopped()();
    EXPECT_EQ (wired.table().getPlayback().getPlayingRow(), 3) << "\"+ Master\" is off";

    wired.processor.setPlayBothEnabled (true);
    wired.master().getOnMasterPlayStopped()();
    EXPECT_EQ (wired.table().getPlayback().getPlayingRow(), -1);
}

TEST (EditorWiring, SendToInputMakesTheGenerationTheMasterInput)
{
    WiredEditor wired;
    const auto midi = makeBuffer ({ { 62, 0.0, 2.0 } });
    // The note ends at 2.0 but the length passed is 4.0. The loop must end at 4.0, so it follows
    // the given length and not the last note.
    wired.table().onSendToInput (midi, 44100.0, 100.0, 4.0);

    EXPECT_EQ (wired.processor.copyMasterTake().getNumEvents(), 2);
    EXPECT_EQ (wired.master().getPianoRoll().getModel().getLoopEnd(), 4.0);
    EXPECT_EQ (wired.master().getPianoRoll().getLoopRegionMidiData().getNumEvents(), 2);
}

// The widths are read straight after each call, with no message loop in between, so the window
// must be laid out again within `setCollapsed` itself.
TEST (EditorWiring, CollapsingTheMasterPanelLaysTheWindowOutAgain)
{
    WiredEditor wired;
    wired.master().setCollapsed (true);
    EXPECT_EQ (wired.master().getWidth(), 24);
    wired.master().setCollapsed (false);
    EXPECT_EQ (wired.master().getWidth(), 450);
}

TEST (EditorUpdateNotice, AnnouncesANewerVersionUntilTheUserDeclinesIt)
{
    WiredEditor wired;
    wired.editor->handleUpdateCheckResult ({ true, "2.0.0", {} });
    auto* dialog = dynamic_cast<UpdateNotificationDialog*> (wired.editor->getUpdateDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage(), juce::String::fromUTF8 ("Orvantis 2.0.0  \xe2\x80\x94  you have 1.1.6"));

    dialog->dismiss();
    EXPECT_EQ (savedSetting ({}, "dismissedUpdateVersion").toString(), "2.0.0");
    // Dismissing stores the version at once, but the dialog is removed only later, through the
    // message loop.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return wired.editor->getUpdateDialog() == nullptr; })) << "the dismissed dialog goes";

    wired.editor->handleUpdateCheckResult ({ true, "2.0.0", {} });
    EXPECT_EQ (wired.editor->getUpdateDialog(), nullptr);

    // Version 2.1.0 has not been declined, so only the false flag in the first result and the
    // error text in the second can keep the dialog away.
    wired.editor->handleUpdateCheckResult ({ false, "2.1.0", {} });
    wired.editor->handleUpdateCheckResult ({ true, "2.1.0", "timed out" });
    EXPECT_EQ (wired.editor->getUpdateDialog(), nullptr);

    // Declining 2.0.0 silences that version alone; a later one is announced again.
    wired.editor->handleUpdateCheckResult ({ true, "2.1.0", {} });
    EXPECT_NE (wired.editor->getUpdateDialog(), nullptr);
}

TEST (EditorUpdateNotice, NeverShowsOrStoresAServersTextThatIsNoVersion)
{
    WiredEditor wired;
    // Control characters, blank text, a leading letter, a suffix and an eight-digit part are each
    // refused, even though the result says a newer version exists.
    for (const auto* text : { "3.0\n\x1b[31m999", "\n\t", "v2.0", "2.0-beta", "99999999.0" })
    {
        wired.editor->handleUpdateCheckResult ({ true, text, {} });
        EXPECT_EQ (wired.editor->getUpdateDialog(), nullptr) << text;
    }
    EXPECT_TRUE (savedSetting ({}, "dismissedUpdateVersion").isVoid());

    // The counterpart to the refusals: a plain two-part version still opens the dialog, so the
    // loop above didn't pass merely because nothing is ever shown.
    wired.editor->handleUpdateCheckResult ({ true, "3.0", {} });
    EXPECT_NE (wired.editor->getUpdateDialog(), nullptr);
}
