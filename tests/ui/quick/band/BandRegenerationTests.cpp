/*
 * Covers what happens to band tracks after they are made: routing to receivers by name, and making
 * a single track again. Regeneration builds a request from the stored generation, runs it as a
 * background job in a folder of its own, and applies the result to the same row on the message
 * thread. The tests therefore wait for the result or the jobs first and look at rows and folders
 * afterwards. Receivers are real child processes that are steered through files in a common
 * folder.
 */
#include "BandTestSupport.h"
#include "core/engines/BandTrackRegeneration.h"
#include "helpers/BlockDriver.h"
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/plugin/ReceiverPeer.h"
#include "ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
// Both the test and the forked receivers call this, so they agree on the folder without passing it
// around. Creating it again when it exists does no harm.
juce::File peers()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("band-peers");
    folder.createDirectory();
    return folder;
}

// Takes the first match, or null when there is none. The pointer leads into the manager's list, so
// the tests look a track up again after a change instead of keeping an old one.
const Generation* trackOf (const OrvantisAudioProcessor& processor, const juce::String& type)
{
    for (const auto& generation : processor.getGenerationManager().getGenerations())
        if (generation.transformationType == type)
            return &generation;
    return nullptr;
}

/** An arrangement of the real arranger on the chord phrase, four bars at 120 BPM. */
void arrange (BandEditor& e)
{
    reportHostTempo (e.processor, 120.0);
    e.loadPhrase (chordPhrase(), 8.0);
    // Fatal assertions need a function that returns void, and they end this helper, not the test
    // that called it.
    ASSERT_TRUE (e.generate());
    ASSERT_EQ (e.processor.getGenerationManager().getNumGenerations(), 5);
}

int bandRunFolders()
{
    // The parent folder may never have been created, which counts as no runs left behind. Files
    // are counted as well as folders, so a stray file is noticed too.
    const auto parent = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvantis-band");
    return parent.isDirectory() ? parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories) : 0;
}
} // namespace

TEST (BandReceivers, AnArrangementIsRoutedToReceiverProcessesByTheirNames)
{
    // Forked first: the children must not inherit the processor's threads.
    const char* names[] = { "Bass", "Drums", "Lead Synth" };
    std::vector<std::unique_ptr<ForkedProcess>> receivers;
    // The index is captured by value, because the loop variable has moved on by the time a child
    // might read it.
    for (int i = 0; i < 3; ++i)
        receivers.push_back (std::make_unique<ForkedProcess> ([i] { return runReceiverPeer (peers(), i); }));
    for (int i = 0; i < 3; ++i)
    {
        // The uuid file shows that the receiver is up, so the rename request is written only after
        // it appears.
        ASSERT_TRUE (pollUntil ([i] { return peers().getChildFile ("uuid-" + juce::String (i)).existsAsFile(); }));
        peers().getChildFile ("rename-" + juce::String (i)).replaceWithText (names[i]);
    }

    BandEditor e;
    const auto& registry = std::as_const (e.processor).getReceiverRegistry();
    // The names come from other processes and arrive at their own pace. Arranging before all three
    // are registered would leave tracks without a target.
    ASSERT_TRUE (pollUntil (
        [&]
        {
            juce::StringArray named;
            for (const auto& receiver : registry.readReceivers())
                named.add (receiver.name);
            return named.contains ("Bass") && named.contains ("Drums") && named.contains ("Lead Synth");
        }));
    const auto uuidOf = [] (int i) { return peers().getChildFile ("uuid-" + juce::String (i)).loadFileAsString().trim(); };

    arrange (e);
    ASSERT_TRUE (e.alerts.isEmpty()) << e.alerts.joinIntoString (", ");

    struct Expected
    {
        const char* type;
        juce::String uuid;
    };
    // Melody and Motif both go to "Lead Synth", receiver 2, while Bass and Drums find receivers of
    // their own name. No receiver suits Original here, so its target stays empty.
    for (const auto& expected :
         { Expected { "Band: Original", {} }, Expected { "Band: Melody", uuidOf (2) }, Expected { "Band: Bass", uuidOf (0) },
           Expected { "Band: Motif", uuidOf (2) }, Expected { "Band: Drums", uuidOf (1) } })
    {
        const auto* track = trackOf (e.processor, expected.type);
        ASSERT_NE (track, nullptr) << expected.type;
        EXPECT_EQ (track->targetReceiverUuid, expected.uuid) << expected.type;
    }

    // The stop file has to exist before the waits, since the receivers run until they are told to
    // end.
    peers().getChildFile ("stop").create();
    for (auto& receiver : receivers)
        EXPECT_EQ (receiver->waitForExit(), 0);
}

TEST (BandRegeneration, ATrackIsMadeAgainInPlaceAtTheTempoItIsReadAt)
{
    BandEditor e;
    arrange (e);
    // A copy, because the row is updated in place and a reference would show the new values on
    // both sides of the comparison.
    const auto before = *trackOf (e.processor, "Band: Bass");
    const auto drumsBefore = trackOf (e.processor, "Band: Drums")->midi;
    // Set after the copy and by hand, so the check below shows that a new result keeps the row's
    // target instead of routing it afresh.
    e.processor.getGenerationManager().setTargetReceiverUuid (before.id, "some-receiver");

    // The host has slowed down since: the new track is read, labelled and looped at 100 BPM.
    reportHostTempo (e.processor, 100.0);
    e.editor->getRightPanel().generationsTable.onRegenerate ("arranger", before.id);
    // The stored tempo changes from 120 to 100 with the result, which makes it a sign that the new
    // track has arrived. The loop's 16 beats then last 8.0 * 120 / 100 = 9.6 seconds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return trackOf (e.processor, "Band: Bass")->generationTempo == 100.0; }));

    const auto& after = *trackOf (e.processor, "Band: Bass");
    EXPECT_EQ (after.id, before.id);
    EXPECT_EQ (after.filename, before.filename);
    EXPECT_EQ (after.targetReceiverUuid, "some-receiver");
    EXPECT_NEAR (after.loopEndTime, 9.6, 1.0e-9) << "the same beats at the new tempo";
    EXPECT_GT (after.midi.getNumEvents(), 0);
    EXPECT_TRUE (trackOf (e.processor, "Band: Drums")->midi.data == drumsBefore.data) << "the other tracks stay";
    EXPECT_TRUE (logContains ("ArrangerPanel::regenerateTrack: updated " + before.id.substring (0, 8)));
    // The row can be updated while the job is still finishing, so the folders are counted only
    // once the jobs are done.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    EXPECT_EQ (bandRunFolders(), 0) << "each run removes its folder";
}

TEST (BandRegeneration, ATrackNameTheArrangerDoesNotKnowLeavesTheGenerationAsItWas)
{
    BandEditor e;
    arrange (e);
    auto* bass = e.processor.getGenerationManager().findGeneration (trackOf (e.processor, "Band: Bass")->id);
    // The lower-case name still counts as a band track, so a run is started, but "bass" is not a
    // track name the arranger accepts.
    bass->transformationType = "band: bass";
    const auto midiBefore = bass->midi;

    e.band().regenerateTrack (bass->id);
    // A failure changes no row, so the log line is the only thing to wait for. The jobs and
    // pending messages are then finished, so that a late update would be seen by the comparison.
    ASSERT_TRUE (runMessageLoopUntil ([] { return logContains ("ArrangerPanel::regenerateTrack: sub-algorithm failed for bass"); }));
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    runPendingMessages();
    EXPECT_TRUE (e.processor.getGenerationManager().findGeneration (bass->id)->midi.data == midiBefore.data);
}

TEST (BandRegeneration, AStoredTrackWithoutALengthIsStillAskedForWithOne)
{
    BandEditor e;
    e.loadPhrase (chordPhrase(), 8.0);
    auto track = makeTestGeneration ("bass", "Band: Bass", "arranger");
    auto parameters = juce::var (new juce::DynamicObject());
    // Zero stands for a length that was never stored; passing it on would ask the arranger for a
    // track of no duration.
    parameters.getDynamicObject()->setProperty ("loopDurationSeconds", 0.0);
    track.parameters = parameters;
    e.processor.getGenerationManager().addGeneration (track);

    const auto request = BandTrackRequest::forGeneration (e.processor, track.id);
    ASSERT_TRUE (request.has_value());
    EXPECT_GT ((double) request->parameters["loopDurationSeconds"], 0.0) << "the take's length instead";
    EXPECT_DOUBLE_EQ ((double) request->parameters["loopDurationSeconds"], request->inputSeconds);
    // Copies of a juce::var share one DynamicObject, so a fallback length written into the stored
    // parameters could show up in this local track as well.
    EXPECT_DOUBLE_EQ ((double) track.parameters["loopDurationSeconds"], 0.0) << "the stored parameters stay as they were";
}

TEST (BandRegeneration, RunsOfOneTrackAtTheSameTimeEachUseTheirOwnFolder)
{
    BandEditor e;
    arrange (e);
    auto request = BandTrackRequest::forGeneration (e.processor, trackOf (e.processor, "Band: Drums")->id);
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (request->input.getNumEvents(), e.master().getPianoRoll().getLoopRegionMidiData().getNumEvents())
        << "the arrangement's own input";

    // Same seed, so every run must make the same track; a shared folder would mix their files.
    const auto run = request->toRun();
    // Sized before the threads start, because they hold references to the elements and a growing
    // vector would move them. Each thread writes its own element, and nothing is read until all
    // have been joined.
    std::vector<BandTrackRegeneration::Outcome> outcomes (4);
    std::vector<std::thread> threads;
    for (auto& outcome : outcomes)
        threads.emplace_back ([&run, &outcome] { outcome = BandTrackRegeneration::run (run, 12345); });
    for (auto& thread : threads)
        thread.join();

    for (const auto& outcome : outcomes)
    {
        ASSERT_TRUE (outcome.succeeded());
        EXPECT_GT (outcome.midi.getNumEvents(), 0);
        EXPECT_TRUE (outcome.midi.data == outcomes.front().midi.data);
        EXPECT_DOUBLE_EQ (outcome.tempo, 120.0);
    }
    EXPECT_EQ (bandRunFolders(), 0);
}

TEST (BandRegeneration, ClosingTheWindowAndRemovingThePluginDuringARunIsSafe)
{
    auto e = std::make_unique<BandEditor>();
    clickAt (*e->band().getStructureChips().chips[1], { 5, 5 }); // a song: its track takes longest
    arrange (*e);
    // The structure click is a stored choice, and these tests have no fixture to clear it for the
    // next one.
    clearBandChoices();
    const auto id = trackOf (e->processor, "Band: Melody")->id;

    // No message is handled between the start and the close, so the result cannot have arrived.
    e->band().regenerateTrack (id);
    // The editor goes first and the processor with the rest of the object after it. The id was
    // copied earlier, as it is still needed for the log check.
    e->editor.reset();
    e.reset();

    // Finishing the job and then handling its messages gives a late result every chance to arrive
    // before its absence is checked.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    runPendingMessages();
    EXPECT_FALSE (logContains ("ArrangerPanel::regenerateTrack: updated " + id.substring (0, 8)))
        << "a result for a closed window is dropped";
}

TEST (BandRegeneration, AResultWhoseAlgorithmCannotRunAgainSaysSo)
{
    BandEditor e;
    juce::StringArray proAlerts;
    e.master().getAlgorithmPanel()->getGenerateController().setAlertPresenter ([&] (const juce::String& title, const juce::String& message)
                                                                               { proAlerts.add (title + ": " + message); });
    e.loadPhrase (chordPhrase(), 8.0);

    const auto mapped = makeTestGeneration ("mapped", "ChordFit", "chordfit");
    e.processor.getGenerationManager().addGeneration (mapped);
    // The table's callback is the same one used for band tracks; here the algorithm name leads to
    // the algorithm panel's controller, which answers at once, so no message loop is needed.
    e.editor->getRightPanel().generationsTable.onRegenerate ("chordfit", mapped.id);

    EXPECT_EQ (proAlerts,
               juce::StringArray ("Cannot Regenerate: This result was made by \"chordfit\", which cannot be run again, so it "
                                  "cannot be regenerated."));
}
