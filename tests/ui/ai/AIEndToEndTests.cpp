// The AI tab inside the real editor window: a request typed on the keyboard, Generate pressed,
// and the answer's generation in the generations table.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/ClosedPort.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/generations/RightPanel.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The top left of `component` in `ancestor`'s coordinates. */
juce::Point<int> positionIn (juce::Component& component, juce::Component& ancestor)
{
    // Maps the component's own origin, so the result holds however many parents lie between the
    // two.
    return ancestor.getLocalPoint (&component, juce::Point<int>());
}
} // namespace

TEST (AIEndToEnd, ARequestTypedInTheEditorWindowBecomesARowOfTheGenerationsTable)
{
    // Declared outside the inner block so that it outlives the editor, which is destroyed at the
    // closing brace, before the default look is set back.
    OrvantisLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        // The built-in services are pointed at a port where nothing listens, so an answer can only
        // come from the loopback provider added below.
        useLoopbackServices ("http://127.0.0.1:" + juce::String (closedLoopbackPort()), {});
        LoopbackHttpServer server;
        server.setReply (chatPath, chatReply ("```\n[[60,0,480,100],[64,480,480,100],[67,960,480,100]]\n```"));
        addProvider (loopbackProvider (server, "Loopback"), true);
        // Both settings have to be written before the editor is built; the checks on the open tab
        // and on the 760 px height rely on them.
        setSetting ("ui", "lastGenerationTab", LeftPanel::aiTabIndex);
        // A window tall enough for the whole AI tab, as the host test opens it.
        setSetting ("ui", "windowHeight", 760);

        OrvantisAudioProcessor processor;
        // One block of 441 samples at 44.1 kHz, 10 ms of audio, has gone through the processor
        // before the editor exists.
        BlockDriver driver (processor, 44100.0, 441);
        driver.processBlock();
        OrvantisAudioProcessorEditor editor (processor);
        auto& panel = editor.getLeftPanel();
        ASSERT_TRUE (runPendingMessages());
        ASSERT_EQ (panel.getTabs().getCurrentTabIndex(), LeftPanel::aiTabIndex);
        juce::StringArray alerts;
        panel.setAlertPresenter ([&alerts] (const juce::String& t, const juce::String& m, juce::MessageBoxIconType)
                                 { alerts.add (t + ": " + m); });

        panel.loadMidiFromGeneration (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 } }), 44100.0, 120.0, 2.0);
        // Delivers a pending asynchronous update right here instead of waiting for the message
        // loop.
        processor.handleUpdateNowIfNeeded();

        auto& tab = panel.getAITab();
        auto& prompt = tab.getPromptEditor();
        // Each character goes through the editor's own key handling, with key code 0 and no
        // modifiers, so the text arrives as typing and not through setText.
        for (const auto c : juce::String ("Add a bassline"))
            prompt.keyPressed (juce::KeyPress (0, {}, c));
        EXPECT_EQ (tab.getPromptText(), "Add a bassline");

        auto& generate = tab.getGenerateButton();
        // The click calls the button directly, so this makes sure it is also the one the panel
        // shows at the moment.
        ASSERT_EQ (panel.getShownGenerateButton(), &generate);
        clickAt (generate, generate.getLocalBounds().getCentre());
        // The end of the run is not enough: messages still queued are handled next, before the
        // table's rows are counted.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! panel.isAI2Running(); }));
        ASSERT_TRUE (runPendingMessages());

        EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
        auto& table = editor.getRightPanel().generationsTable;
        EXPECT_EQ (table.getNumShownGenerations(), 1);
        ASSERT_EQ (processor.getGenerationManager().getNumGenerations(), 1);
        // The row's type is the provider's name, a colon and the request. At 14 characters this
        // request is short enough to appear uncut.
        EXPECT_EQ (processor.getGenerationManager().getGenerations()[0].transformationType, "Loopback: Add a bassline");

        // Where the host-level test clicks, in the window's own default size.
        const auto editorSize = editor.getBounds();
        EXPECT_TRUE (editorSize.contains (positionIn (generate, editor) + generate.getLocalBounds().getBottomRight()));
        const auto idea = positionIn (tab.getQuickIdeaButton (1), editor) + tab.getQuickIdeaButton (1).getLocalBounds().getCentre();
        const auto button = positionIn (generate, editor) + generate.getLocalBounds().getCentre();
        EXPECT_EQ (editorSize.getWidth(), 900);
        EXPECT_EQ (editorSize.getHeight(), 760);
        // These two points are tied to the clicks in AITabHostTests: a layout change that moves
        // the buttons has to be carried over there as well.
        EXPECT_EQ (idea, juce::Point<int> (106, 559)) << "AITabHostTests clicks here";
        EXPECT_EQ (button, juce::Point<int> (255, 703)) << "AITabHostTests clicks here";
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
