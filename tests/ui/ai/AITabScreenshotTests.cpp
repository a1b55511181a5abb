// The AI tab's states as PNGs under build/<dir>/screenshots/, reached by a user's steps in the
// shown window at its default size, with the colours that can be checked at points without text.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/ClosedPort.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/ShownEditor.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ai/PromptViewerComponent.h"
#include "ui/ai/PromptViewerWindow.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

void removeAllProviders()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    settings.getConfigData().getDynamicObject()->setProperty ("llmProviders", juce::Array<juce::var>());
}

void useHostedServiceAt (const LoopbackHttpServer& server)
{
    useLoopbackServices (server.baseUrl(), {});
    auto& settings = *SettingsManager::getInstance();

    // An earlier test of this process may have removed every entry, the hosted one with them.
    if (settings.getProvider (BuiltInProviders::hostedId).id.isEmpty())
    {
        EXPECT_TRUE (settings.addProvider (BuiltInProviders::makeHostedEntry()));
    }

    auto hosted = settings.getProvider (BuiltInProviders::hostedId);
    hosted.endpoint = server.baseUrl() + chatPath;
    hosted.enabled = true;
    EXPECT_TRUE (settings.updateProvider (hosted));
    settings.setDefaultProviderId (BuiltInProviders::hostedId);
}

/** The window at its default size over a real processor, the AI tab opened by a click on its
    tab, the master panel's alerts collected instead of shown, and a loopback server for the
    tab's requests. */
struct ShownAITab
{
    ShownAITab()
    {
        shown.master().setAlertPresenter ([this] (const juce::String& title, const juce::String& message, juce::MessageBoxIconType)
                                          { alerts.add (title + ": " + message); });
        clickTab (LeftPanel::aiTabIndex);
    }

    void clickTab (int index)
    {
        ShownEditor::click (*master().getTabs().getTabbedButtonBar().getTabButton (index));
        runPendingMessages();
    }

    /** Drops a file of four quarter notes (C E G C, one bar at 120 BPM) on the master's roll. */
    void dropPhrase()
    {
        const auto file = home().getChildFile ("C arpeggio.mid");
        ASSERT_TRUE (writeMidiFile (file, { { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } }));
        auto& roll = master().getPianoRoll();
        roll.fileDragEnter ({ file.getFullPathName() }, 100, 100);
        roll.filesDropped ({ file.getFullPathName() }, 100, 100);
        runPendingMessages();
    }

    /** Types `text` at the end of the request editor, as the keyboard would. */
    void type (const juce::String& text)
    {
        auto& editor = tab().getPromptEditor();
        editor.setCaretPosition (editor.getTotalNumChars());
        editor.insertTextAtCaret (text);
    }

    void chooseCount (int count)
    {
        auto& chip = tab().getVariationSelector().getChip (count - 1);
        chip.mouseDown (mouseAt (chip, { 5, 5 }));
    }

    void clickGenerate() { ShownEditor::click (button()); }
    bool waitForRunEnd()
    {
        return runMessageLoopUntil ([this] { return ! master().isAI2Running(); });
    }

    /** The master panel, where the tab lives, as the window shows it now: with the tab's view
        scrolled to its end by the mouse wheel when asked, as a user brings Generate into view
        (the window at its default size shows the tab's top half). */
    juce::Image shoot (const juce::String& name, bool scrolledToGenerate = true)
    {
        if (scrolledToGenerate)
            scrollToEnd();
        shown.settleRows();
        return shown.shoot (master(), name);
    }

    void scrollToEnd()
    {
        auto* view = tab().findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (view, nullptr);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = -1.0f;
        const auto end = view->getViewedComponent()->getHeight() - view->getViewHeight();
        for (int turn = 0; turn < 100 && view->getViewPositionY() < end; ++turn)
            view->mouseWheelMove (mouseAt (*view, view->getLocalBounds().getCentre(), {}), wheel);
        EXPECT_EQ (view->getViewPositionY(), end);
        EXPECT_TRUE (isShownInView (button()));
    }

    /** True when the component lies inside the tab's view as it is scrolled now. */
    bool isShownInView (juce::Component& component)
    {
        auto* view = tab().findParentComponentOfClass<juce::Viewport>();
        return view != nullptr && view->getLocalBounds().contains (view->getLocalArea (&component, component.getLocalBounds()));
    }

    /** The button's pixel in the master panel's shot. */
    juce::uint32 pixelOfButton (const juce::Image& shot, juce::Point<int> inButton)
    {
        const auto p = master().getLocalPoint (&button(), inButton);
        return argbAt (shot, p.x, p.y);
    }

    LeftPanel& master() { return shown.master(); }
    AIPromptTab& tab() { return master().getAITab(); }
    QuotaGenerateButton& button() { return tab().getGenerateButton(); }
    const juce::Array<Generation>& generations() { return shown.processor.getGenerationManager().getGenerations(); }

    /** Until a test points it at its server, the hosted service is a port where nothing listens. */
    struct Offline
    {
        Offline() { useLoopbackServices ("http://127.0.0.1:" + juce::String (closedLoopbackPort()), {}); }
    } offline;
    LoopbackHttpServer server;
    ShownEditor shown;
    juce::StringArray alerts; ///< "title: message" of every alert
};

/** The popup menu's window: on the desktop, or inside the window the look puts menus in. */
juce::Component* findMenu (juce::Component& component)
{
    if (component.getName() == "menu" && component.isShowing())
        return &component;
    for (auto* child : component.getChildren())
        if (auto* found = findMenu (*child))
            return found;
    return nullptr;
}

juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* found = findMenu (*desktop.getComponent (i)))
            return found;
    return nullptr;
}
} // namespace

TEST (AITabScreenshots, EmptyWithInputAndRunning)
{
    ShownAITab rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);
    rig.clickTab (LeftPanel::proTabIndex);
    rig.clickTab (LeftPanel::aiTabIndex);

    const auto empty = rig.shoot ("AITab-empty", false);
    EXPECT_EQ (empty.getWidth(), 450);
    EXPECT_EQ (empty.getHeight(), 584);
    EXPECT_EQ (rig.tab().getInputInfoLabel().getText(), "Input: -- (record or load MIDI)");

    rig.dropPhrase();
    rig.type ("Add a walking bassline underneath");
    rig.chooseCount (4);
    const auto withInput = rig.shoot ("AITab-with-input");
    EXPECT_TRUE (rig.tab().getInputInfoLabel().getText().startsWith ("Input: C Major - 120 BPM - 1.0 bars - 4 notes"))
        << rig.tab().getInputInfoLabel().getText();
    EXPECT_EQ (rig.pixelOfButton (withInput, { 30, 4 }) & 0xff000000u, 0xff000000u);

    // The second answer is held back, so the button shows the run's progress.
    rig.server.setReply (chatPath, chatReply ("[[36,0,480,100],[43,480,480,100]]"));
    rig.clickGenerate();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.generations().size() == 1; }));
    rig.server.setReply (chatPath, chatReply ("[[36,0,480,100]]", 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.button().statusText == "Generating 2/4..."; }));
    const auto running = rig.shoot ("AITab-running");
    EXPECT_FALSE (rig.button().isEnabled());
    rig.shown.editor.reset(); // closing the window cancels the held-back request
}

TEST (AITabScreenshots, TheAllowanceBadgesAndTheUsedUpFace)
{
    struct Case
    {
        const char* name;
        juce::String body;
        juce::uint32 colour; ///< at the badge's middle, or the face's fill
    };
    const auto resets = juce::Time (juce::Time::currentTimeMillis() + 150 * 60000).toISO8601 (true);
    const Case cases[] = {
        { "AITab-allowance-amber-badge", R"({"left": 3, "limit": 10, "mode": "daily"})", QuotaGenerateButton::lowBadgeColour },
        { "AITab-allowance-blue-badge", R"({"left": 12, "limit": 20, "mode": "daily"})", QuotaGenerateButton::badgeColour },
        { "AITab-allowance-credits", R"({"left": 40, "mode": "credits"})", QuotaGenerateButton::badgeColour },
        { "AITab-allowance-exhausted", R"({"left": 0, "limit": 10, "mode": "daily", "resets_at": ")" + resets + "\"}", 0xff333333 },
    };

    for (const auto& c : cases)
    {
        ShownAITab rig;
        useHostedServiceAt (rig.server);
        rig.server.setReply ("/v1/quota", LoopbackHttpServer::json (c.body));
        rig.dropPhrase();
        // The user goes to another tab and back: the tab asks for the allowance.
        rig.clickTab (LeftPanel::proTabIndex);
        rig.clickTab (LeftPanel::aiTabIndex);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.master().hasAI2Quota(); })) << c.name;
        ASSERT_TRUE (runPendingMessages());

        const auto shot = rig.shoot (c.name);
        auto& button = rig.button();
        if (button.showsDailyLimit())
        {
            EXPECT_EQ (rig.pixelOfButton (shot, { 3, button.getHeight() / 2 }), c.colour);
            EXPECT_TRUE (rig.tab().isWatchingAllowance());
        }
        else
        {
            const float w1 = QuotaGenerateButton::textWidth (juce::Font (14.0f, juce::Font::bold), "Generate");
            const float w2 = QuotaGenerateButton::textWidth (juce::Font (11.0f, juce::Font::bold), button.badgeText()) + 14.0f;
            const float x0 = (float) button.getWidth() / 2.0f - (w1 + 8.0f + w2) / 2.0f;
            EXPECT_EQ (rig.pixelOfButton (shot, { (int) (x0 + w1 + 11.0f), button.getHeight() / 2 }), c.colour) << c.name;
        }
    }
}

TEST (AITabScreenshots, ThePromptViewerAndTheRecentPromptsMenu)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    tolerateWindowManagerHints();
    ShownAITab rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);
    rig.server.setReply (chatPath, chatReply ("[[60,0,480,100]]"));
    setSetting ({}, "showTestControls", true);
    rig.master().resized();

    // The window on the screen, in a host's window.
    juce::DocumentWindow host ("host", juce::Colour (0xff232323), 0);
    host.setContentNonOwned (rig.shown.editor.get(), true);
    host.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return host.isShowing(); }));

    rig.dropPhrase();
    for (const auto* request : { "Add funky chords underneath", "Create bassline, Add syncopation",
                                 "Write a melody that ascends in the first half and descends in the second, dreamy and floaty" })
    {
        rig.tab().getPromptEditor().setText (request, true);
        rig.clickGenerate();
        ASSERT_TRUE (rig.waitForRunEnd());
    }
    ASSERT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    rig.shoot ("AITab-test-controls");
    EXPECT_TRUE (rig.tab().getShowPromptButton().isShowing());
    EXPECT_TRUE (rig.tab().getPassthroughButton().isShowing());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    rig.tab().getShowPromptButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    juce::ModifierKeys::currentModifiers = {};
    auto* viewer = rig.master().getPromptViewerWindow();
    ASSERT_NE (viewer, nullptr);
    const auto viewerShot = render (viewer->getViewer());
    save (viewerShot, "AIPromptViewer");
    EXPECT_EQ (viewerShot.getWidth(), 800);
    EXPECT_EQ (argbAt (viewerShot, 4, 300), 0xff232323u);
    viewer->closeButtonPressed();

    rig.tab().getHistoryButton().triggerClick();
    juce::Component* menu = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (menu = openMenuWindow()) != nullptr; }));
    ASSERT_TRUE (runPendingMessages());
    const auto menuShot = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    save (menuShot, "AITab-recent-prompts-menu");
    EXPECT_GT (menuShot.getHeight(), 3 * 16);
    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();
    host.setContentNonOwned (nullptr, false);
}
