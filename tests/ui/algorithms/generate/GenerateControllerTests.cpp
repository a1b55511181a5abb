/*
 * Checks what a Generate click does, from the refusals and the requests sent to the button state,
 * the alerts and the generations added. ControllerFixture joins a real processor and controller to
 * a fake sender, so a test sets up a snapshot, clicks, and then completes the stored requests by
 * hand in the order it wants. Further tests call the helpers directly: completion, button caption,
 * stored results count and bypass. The count tests go through the shared settings and the config
 * file, so they do not depend on a fixture member alone.
 */
#include "EditorSnapshotFixture.h"
#include "FakeRequestSender.h"

#include "ui/UiTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "settings/SettingsManager.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/BypassGeneration.h"
#include "ui/algorithms/GenerateButtonText.h"
#include "ui/algorithms/GenerationCompletion.h"
#include "ui/algorithms/GenerationCountStore.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct Alert
{
    juce::String title, message;
};

/** A processor, the Generate button inside a panel, and the controller with a request sender
    the test completes by hand. */
struct ControllerFixture
{
    // The three hooks must be set before a click: alerts go to a list, requests go to the fake,
    // and the snapshot is copied when the controller asks for it. A test can therefore still
    // change `snapshot` after construction.
    ControllerFixture()
    {
        panel.addAndMakeVisible (button);
        controller = std::make_unique<AlgorithmGenerateController> (processor, panel, button);
        controller->setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.push_back ({ title, message }); });
        controller->setRequestSender (fake.sender());
        controller->takeSnapshot = [this] { return snapshot; };
    }

    void recordTake() { processor.installMasterTake (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 } }), 120.0); }

    OrvantisAudioProcessor processor;
    juce::Component panel;
    PrimaryButton button { "Generate" };
    AlgorithmEditorSnapshot snapshot = defaultEditorSnapshot();
    FakeRequestSender fake;
    std::vector<Alert> alerts;
    // Declared last so that it is destroyed first: it was given references to the processor, panel
    // and button, and its callbacks use the alerts and the snapshot.
    std::unique_ptr<AlgorithmGenerateController> controller;
};
} // namespace

TEST (GenerateClick, WithoutATakeOrWhileRecordingNothingIsSent)
{
    // Each situation blocks the click for a different reason but must give the same alert. A card
    // is switched on so that the missing selection cannot be the cause.
    enum class Situation { noTake, recording, noPianoRoll };
    for (auto situation : { Situation::noTake, Situation::recording, Situation::noPianoRoll })
    {
        ControllerFixture f;
        switchOn (f.snapshot, { "acidbass" });
        if (situation == Situation::recording)
            f.processor.startRecording();
        if (situation == Situation::noPianoRoll)
        {
            f.recordTake();
            // Here a take exists, but a default input says there is no piano roll to read it from.
            f.snapshot.input = AlgorithmInput {};
        }

        f.controller->onGenerateButtonClicked();

        ASSERT_EQ (f.alerts.size(), 1u);
        EXPECT_EQ (f.alerts[0].title, "No Recording");
        EXPECT_EQ (f.alerts[0].message, "Please record some MIDI first.");
        EXPECT_TRUE (f.fake.sent->empty());
        EXPECT_TRUE (f.button.isEnabled());
        EXPECT_EQ (f.button.getText(), "Generate");
    }
}

// The take is there and all cards are off, so this alert can come only from the selection check.
TEST (GenerateClick, WithNoCardOnTheUserIsAskedToPickOne)
{
    ControllerFixture f;
    f.recordTake();
    f.controller->onGenerateButtonClicked();

    ASSERT_EQ (f.alerts.size(), 1u);
    EXPECT_EQ (f.alerts[0].title, "No Algorithms Selected");
    EXPECT_EQ (f.alerts[0].message, "Please select at least one algorithm.");
    EXPECT_TRUE (f.fake.sent->empty());
}

TEST (GenerateClick, TheButtonStaysDisabledUntilEveryRequestOfTheClickHasCompleted)
{
    ControllerFixture f;
    f.recordTake();
    switchOn (f.snapshot, { "acidbass", "chordgen" });
    // Vary is cleared and then set for one chordgen editor. With a count of 3, acidbass becomes
    // one request for 3 results, and chordgen becomes three requests for 1 result each, four in
    // total.
    varyNothing (f.snapshot);
    editorOf (f.snapshot, "chordgen", "complexity").vary = true;
    f.snapshot.resultsCount = 3;

    f.controller->onGenerateButtonClicked();
    EXPECT_FALSE (f.button.isEnabled());
    EXPECT_EQ (f.button.getText(), "Generating...");
    EXPECT_TRUE (f.controller->isGenerating());
    ASSERT_EQ (f.fake.sent->size(), 3u); // four requests, three at a time

    // Every request gets the same loop region.
    for (const auto& sent : *f.fake.sent)
        EXPECT_EQ (sent.input.getNumEvents(), f.snapshot.input.loopMidi.getNumEvents());

    // Completing the first request frees a place, so the fourth is sent from inside this call.
    f.fake.complete (0, 3);
    EXPECT_FALSE (f.button.isEnabled());
    // The new count must not replace the running caption, but it is kept: "Generate (3)" appears
    // once the click has ended.
    f.controller->updateGenerateButtonText (3); // a card switched on meanwhile
    EXPECT_EQ (f.button.getText(), "Generating...");

    // A second click while the first runs sends nothing more.
    f.controller->onGenerateButtonClicked();
    // The fourth entry is the request that was waiting. A click that was accepted would have
    // queued more, and the button would not come back after the four completions.
    EXPECT_EQ (f.fake.sent->size(), 4u);

    f.fake.complete (1, 1);
    f.fake.complete (2, 1);
    EXPECT_FALSE (f.button.isEnabled());
    f.fake.complete (3, 1);

    EXPECT_TRUE (f.button.isEnabled());
    EXPECT_EQ (f.button.getText(), "Generate (3)");
    EXPECT_FALSE (f.controller->isGenerating());
    EXPECT_TRUE (f.alerts.empty());
    // 3 results from acidbass and 1 from each of the three chordgen requests.
    EXPECT_EQ (f.processor.getGenerationManager().getNumGenerations(), 6);
}

TEST (GenerateClick, FailuresOfOneClickGiveOneAlert)
{
    // `produced` holds the number of results for each request in sending order. A null message
    // means that no alert is expected.
    struct Case { std::vector<int> produced; const char* message; };
    const Case cases[] {
        { { 0, 0, 0, 0 }, "No variations were generated. Check the log for details." },
        { { 1, 0, 1, 0 }, "2 of 4 requests generated no variations. Check the log for details." },
        { { 1, 1, 1, 1 }, nullptr },
    };

    for (const auto& c : cases)
    {
        ControllerFixture f;
        f.recordTake();
        switchOn (f.snapshot, { "shrinkexpand" }); // its factor varies at a first start
        f.snapshot.resultsCount = 4;

        f.controller->onGenerateButtonClicked();
        // Going up from 0 matters: index 3 exists only after an earlier request has completed, and
        // complete() fails on an index that was not sent yet.
        for (size_t i = 0; i < c.produced.size(); ++i)
            f.fake.complete (i, c.produced[i]);

        if (c.message == nullptr)
        {
            EXPECT_TRUE (f.alerts.empty());
            continue;
        }

        // One alert covers the whole click, even where two or four requests came back empty. An
        // empty request still counts as completed, so the button is released.
        ASSERT_EQ (f.alerts.size(), 1u) << c.message;
        EXPECT_EQ (f.alerts[0].title, "Generation Failed");
        EXPECT_EQ (f.alerts[0].message, c.message);
        EXPECT_TRUE (f.button.isEnabled());
        EXPECT_EQ (f.button.getText(), "Generate");
    }
}

TEST (GenerateClick, EachCompletionAddsItsResultsAndArmsItsFirst)
{
    ControllerFixture f;
    f.recordTake();
    switchOn (f.snapshot, { "chordgen" });
    // Nothing varies on this card, so the count travels as variationCount 2 in one request.
    f.snapshot.resultsCount = 2;

    f.controller->onGenerateButtonClicked();
    ASSERT_EQ (f.fake.sent->size(), 1u);
    EXPECT_EQ ((*f.fake.sent)[0].ids, juce::StringArray ("chordgen"));
    EXPECT_EQ ((int) (*f.fake.sent)[0].params["variationCount"], 2);

    f.fake.complete (0, 2);
    const auto& list = f.processor.getGenerationManager().getGenerations();
    ASSERT_EQ (list.size(), 2);
    // Two results arrive together and the first of them gets armed, not the last.
    EXPECT_EQ (f.processor.getArmedGenerationId(), list.getReference (0).id);
}

TEST (GenerateCompletion, NewResultsFollowTheNewestGenerationsReceiver)
{
    GenerationManager manager;
    auto older = madeResult ("acidbass");
    older.targetReceiverUuid = "receiver-a";
    auto newest = madeResult ("acidbass");
    newest.targetReceiverUuid = "receiver-b";
    manager.addGeneration (older);
    manager.addGeneration (newest);

    juce::Array<Generation> results { madeResult ("chordgen"), madeResult ("chordgen"), madeResult ("chordgen") };
    // A result that already has a receiver keeps it; the two without one take "receiver-b" from
    // the generation added last.
    results.getReference (1).targetReceiverUuid = "receiver-c";
    GenerationCompletion::inheritReceiver (results, manager);

    EXPECT_EQ (results[0].targetReceiverUuid, "receiver-b");
    EXPECT_EQ (results[1].targetReceiverUuid, "receiver-c");
    EXPECT_EQ (results[2].targetReceiverUuid, "receiver-b");

    // With nothing to inherit from, the receiver stays empty.
    GenerationManager empty;
    juce::Array<Generation> alone { madeResult ("chordgen") };
    GenerationCompletion::inheritReceiver (alone, empty);
    EXPECT_TRUE (alone[0].targetReceiverUuid.isEmpty());
}

TEST (GenerateCompletion, TheArmedLoopIsTheResultsLoopOrFourSeconds)
{
    struct Case { double start, end, expected; };
    // The length is end minus start, so 1.0 to 3.0 gives 2.0. An empty loop (0.0 to 0.0) or a
    // reversed one (3.0 to 2.0) has no usable length and falls back to 4.0.
    const Case cases[] { { 0.0, 2.5, 2.5 }, { 1.0, 3.0, 2.0 }, { 0.0, 0.0, 4.0 }, { 3.0, 2.0, 4.0 } };
    for (const auto& c : cases)
    {
        auto generation = madeResult ("chordgen");
        generation.loopStartTime = c.start;
        generation.loopEndTime = c.end;
        EXPECT_DOUBLE_EQ (GenerationCompletion::armLoopLength (generation), c.expected);
    }
}

// The return value tells the caller that nothing was added, which is how a request without results
// can be told from a successful one.
TEST (GenerateCompletion, AnEmptyResultAddsAndArmsNothing)
{
    OrvantisAudioProcessor processor;
    EXPECT_FALSE (GenerationCompletion::addAndArm ({}, processor));
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 0);
    EXPECT_TRUE (processor.getArmedGenerationId().isEmpty());
}

TEST (GenerateButtonCaption, CountsTheSelectedCardsFromTwoOn)
{
    const std::pair<int, const char*> cases[] { { 0, "Generate" }, { 1, "Generate" }, { 2, "Generate (2)" }, { 9, "Generate (9)" } };
    for (const auto& [n, text] : cases)
        EXPECT_EQ (GenerateButtonText::idle (n), text);

    juce::Component parent;
    PrimaryButton button ("Generate");
    // The button needs a parent here, because a JUCE component also reports itself disabled when
    // its parent is.
    parent.addAndMakeVisible (button);
    GenerateButtonText::update (button, 2);
    EXPECT_EQ (button.getText(), "Generate (2)");

    parent.setEnabled (false); // a disabled parent counts as a running click
    GenerateButtonText::update (button, 5);
    EXPECT_EQ (button.getText(), "Generate (2)");
}

TEST (GenerationCount, PickingACountStoresItUnderUiAndSaves)
{
    ControllerFixture f;
    f.controller->onCountChanged (5);
    EXPECT_EQ ((int) savedSetting ("ui", "generationCount"), 5);
    // Read back through the store as well, so saving and restoring must agree on group and key.
    EXPECT_EQ (GenerationCountStore::restore(), 5);
}

TEST (GenerationCount, AUiGroupOfAnotherKindIsLeftAloneButTheFileIsSaved)
{
    // Puts text where the group of UI settings is expected. The inner block ends the lock before
    // the store is called.
    auto* settings = SettingsManager::getInstance();
    {
        const juce::ScopedLock lock (settings->getLock());
        settings->getConfigData().getDynamicObject()->setProperty ("ui", "not a group");
    }
    GenerationCountStore::store (6);

    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    ASSERT_TRUE (file.existsAsFile());
    // Read from disk and not from memory, which shows that the file was written although the count
    // had nowhere to go.
    EXPECT_EQ (juce::JSON::parse (file.loadFileAsString())["ui"].toString(), "not a group");
    // With no group to read from, the count falls back to 1.
    EXPECT_EQ (GenerationCountStore::restore(), 1);
}

TEST (GenerationCount, RestoreLimitsTheStoredCount)
{
    // The range is 1 to 8: 12 becomes 8, while 0 and -4 become 1. A number stored as text, such as
    // "7", is still accepted.
    const std::pair<juce::var, int> cases[] { { 0, 1 }, { 12, 8 }, { 3, 3 }, { "7", 7 }, { -4, 1 } };
    for (const auto& [stored, expected] : cases)
    {
        setSetting ("ui", "generationCount", stored);
        EXPECT_EQ (GenerationCountStore::restore(), expected) << stored.toString();
    }
}

TEST (BypassGeneration, TheLoopRegionBecomesAGenerationAsItIs)
{
    AlgorithmInput input = defaultEditorSnapshot().input;
    const auto generation = BypassGeneration::make (input, 60.0, 120.0, 48000.0, 1700000000123);

    EXPECT_EQ (generation.id.length(), 32);
    EXPECT_EQ (generation.filename, "bypass_1700000000123.mid");
    EXPECT_EQ (generation.midi.getNumEvents(), input.loopMidi.getNumEvents());
    EXPECT_EQ (generation.transformationType, "Bypass (Test)");
    EXPECT_TRUE (generation.algorithmName.isEmpty());
    EXPECT_TRUE (generation.parameters.isVoid());
    EXPECT_EQ (generation.timestamp, 1700000000123);
    EXPECT_DOUBLE_EQ (generation.generationTempo, 60.0);
    EXPECT_DOUBLE_EQ (generation.sampleRateHz, 48000.0);
    EXPECT_TRUE (generation.targetReceiverUuid.isEmpty());
    EXPECT_DOUBLE_EQ (generation.loopStartTime, 0.0);
    EXPECT_DOUBLE_EQ (generation.loopEndTime, 4.0); // a 2-second loop at 120 BPM, the host at 60

    // A first tempo of 0 gives nothing to scale by, so the loop keeps its 2.0 seconds.
    EXPECT_DOUBLE_EQ (BypassGeneration::make (input, 0.0, 120.0, 44100.0, 1).loopEndTime, 2.0);

    // The same arguments give the same file name, as it is built from the timestamp, but a new id
    // each time. Two bypasses within one millisecond therefore remain separate generations.
    const auto again = BypassGeneration::make (input, 60.0, 120.0, 48000.0, 1700000000123);
    EXPECT_NE (again.id, generation.id);
    EXPECT_EQ (again.filename, generation.filename);
}

TEST (BypassGeneration, TheButtonAddsOneUnarmedGenerationOnlyWithATake)
{
    ControllerFixture f;
    PianoRoll roll;
    roll.setMidiData (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 } }), 44100.0, 2.0, 120.0);

    // The roll holds notes, yet the call is refused: the processor must have a take too.
    f.controller->onBypassClicked (&roll);
    ASSERT_EQ (f.alerts.size(), 1u);
    EXPECT_EQ (f.alerts[0].title, "No Recording");
    EXPECT_EQ (f.processor.getGenerationManager().getNumGenerations(), 0);

    f.recordTake();
    f.controller->onBypassClicked (&roll);
    ASSERT_EQ (f.processor.getGenerationManager().getNumGenerations(), 1);
    EXPECT_EQ (f.processor.getGenerationManager().getGenerations()[0].transformationType, "Bypass (Test)");
    EXPECT_EQ (countNoteOns (f.processor.getGenerationManager().getGenerations()[0].midi), 2);
    // Unlike the results of a Generate click, a bypass generation is added without being armed.
    EXPECT_TRUE (f.processor.getArmedGenerationId().isEmpty());
}
