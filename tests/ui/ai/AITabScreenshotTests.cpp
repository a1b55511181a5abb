// The AI tab's states as PNGs under build/<dir>/screenshots/, reached by a user's steps in the
// themed master panel, with the colours that can be checked at points without text.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/TestHome.h"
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
    auto hosted = settings.getProvider (BuiltInProviders::hostedId);
    hosted.endpoint = server.baseUrl() + chatPath;
    hosted.enabled = true;
    settings.updateProvider (hosted);
    settings.setDefaultProviderId (BuiltInProviders::hostedId);
}

/** The button's pixel in the panel's shot. */
juce::uint32 pixelOfButton (AITabRig& rig, const juce::Image& shot, juce::Point<int> inButton)
{
    const auto p = rig.panel->getLocalPoint (&rig.button(), inButton);
    return argbAt (shot, p.x, p.y);
}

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
    AITabRig rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);

    const auto empty = render (*rig.panel);
    save (empty, "AITab-empty");
    EXPECT_EQ (rig.tab().getInputInfoLabel().getText(), "Input: -- (record or load MIDI)");

    rig.loadPhrase();
    rig.type ("Add a walking bassline underneath");
    rig.chooseCount (4);
    const auto withInput = render (*rig.panel);
    save (withInput, "AITab-with-input");
    EXPECT_TRUE (rig.tab().getInputInfoLabel().getText().startsWith ("Input: C Major - 120 BPM - 1.0 bars - 4 notes"));
    EXPECT_EQ (pixelOfButton (rig, withInput, { 30, 4 }) & 0xff000000u, 0xff000000u);

    // The second answer is held back, so the button shows the run's progress.
    rig.server.setReply (chatPath, chatReply ("[[36,0,480,100],[43,480,480,100]]"));
    rig.clickGenerate();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.generations().size() == 1; }));
    rig.server.setReply (chatPath, chatReply ("[[36,0,480,100]]", 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.button().statusText == "Generating 2/4..."; }));
    const auto running = render (*rig.panel);
    save (running, "AITab-running");
    EXPECT_FALSE (rig.button().isEnabled());
    rig.panel.reset(); // closing cancels the held-back request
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
        AITabRig rig;
        useHostedServiceAt (rig.server);
        rig.server.setReply ("/v1/quota", LoopbackHttpServer::json (c.body));
        rig.loadPhrase();
        // The user goes to another tab and back: the tab asks for the allowance.
        rig.panel->getTabs().setCurrentTabIndex (LeftPanel::proTabIndex);
        runPendingMessages();
        rig.panel->getTabs().setCurrentTabIndex (LeftPanel::aiTabIndex);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.panel->hasAI2Quota(); })) << c.name;
        ASSERT_TRUE (runPendingMessages());

        const auto shot = render (*rig.panel);
        save (shot, c.name);
        auto& button = rig.button();
        if (button.showsDailyLimit())
        {
            EXPECT_EQ (pixelOfButton (rig, shot, { 3, button.getHeight() / 2 }), c.colour);
            EXPECT_TRUE (rig.tab().isWatchingAllowance());
        }
        else
        {
            const float w1 = QuotaGenerateButton::textWidth (juce::Font (14.0f, juce::Font::bold), "Generate");
            const float w2 = QuotaGenerateButton::textWidth (juce::Font (11.0f, juce::Font::bold), button.badgeText()) + 14.0f;
            const float x0 = (float) button.getWidth() / 2.0f - (w1 + 8.0f + w2) / 2.0f;
            EXPECT_EQ (pixelOfButton (rig, shot, { (int) (x0 + w1 + 11.0f), button.getHeight() / 2 }), c.colour) << c.name;
        }
    }
}

TEST (AITabScreenshots, ThePromptViewerAndTheRecentPromptsMenu)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    tolerateWindowManagerHints();
    AITabRig rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);
    rig.server.setReply (chatPath, chatReply ("[[60,0,480,100]]"));
    setSetting ({}, "showTestControls", true);
    rig.panel->resized();

    juce::DocumentWindow host ("host", juce::Colour (0xff232323), 0);
    host.setContentNonOwned (rig.panel.get(), true);
    host.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return host.isShowing(); }));

    rig.loadPhrase();
    for (const auto* request : { "Add funky chords underneath", "Create bassline, Add syncopation",
                                 "Write a melody that ascends in the first half and descends in the second, dreamy and floaty" })
    {
        rig.tab().getPromptEditor().setText (request, true);
        rig.clickGenerate();
        ASSERT_TRUE (rig.waitForRunEnd());
    }
    ASSERT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    save (render (*rig.panel), "AITab-test-controls");
    EXPECT_TRUE (rig.tab().getShowPromptButton().isShowing());
    EXPECT_TRUE (rig.tab().getPassthroughButton().isShowing());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    rig.tab().getShowPromptButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    juce::ModifierKeys::currentModifiers = {};
    auto* viewer = rig.panel->getPromptViewerWindow();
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
