// The master bundle's AI tab in a host window, used as a producer uses it: a melody is dropped on
// the roll, a quick idea fills the request, Generate is clicked, and the answer of a chat
// server on 127.0.0.1 (the provider entry of the settings file in this test's home) becomes a
// generation of the session.

#include "EditorClicks.h"
#include "LoopbackHttpServer.h"
#include "PluginHost.h"
#include "WindowManager.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
const juce::String chatPath ("/v1/chat/completions");

/** The settings file the bundle reads at its first use: one provider for `server`, made the
    default, the AI tab remembered, and a window tall enough for the whole tab. */
void writeSettingsFor (const LoopbackHttpServer& server)
{
    auto* provider = new juce::DynamicObject();
    provider->setProperty ("id", "loopback-host-test");
    provider->setProperty ("name", "Loopback");
    provider->setProperty ("type", "openai-compatible");
    provider->setProperty ("endpoint", server.baseUrl() + chatPath);
    provider->setProperty ("model", "test-model");
    provider->setProperty ("apiKey", "sk-host-test-key");
    provider->setProperty ("enabled", true);

    auto* ui = new juce::DynamicObject();
    ui->setProperty ("defaultProviderId", "loopback-host-test");
    ui->setProperty ("lastGenerationTab", 2);
    ui->setProperty ("windowWidth", 900);
    ui->setProperty ("windowHeight", 760);

    auto* root = new juce::DynamicObject();
    root->setProperty ("llmProviders", juce::Array<juce::var> { juce::var (provider) });
    root->setProperty ("ui", juce::var (ui));

    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (juce::var (root))));
}

/** The chat server of this process's AI tab tests: the bundle reads its settings once per
    process, so every test talks to the server that its first settings file names. */
LoopbackHttpServer& chatServer()
{
    static LoopbackHttpServer server;
    return server;
}

/** The master bundle shown in a host window, its settings naming the chat server. */
class AITabInHost : public ::testing::Test
{
protected:
    /** Makes the server answer with `replyBody`, shows the window (900 x 760, the AI tab open)
        and drops `phrase` on the roll. */
    void showWithPhrase (const char* replyBody, const juce::String& phrase)
    {
        server.setReply (chatPath, LoopbackHttpServer::json (replyBody));
        writeSettingsFor (server);

        plugin = loadBundle (masterBundle());
        ASSERT_NE (plugin, nullptr);
        playBlock (*plugin);

        shown = std::make_unique<HostWindow> (*plugin);
        ASSERT_NE (shown->editor, nullptr);
        ASSERT_TRUE (shown->drawn);
        ASSERT_EQ (shown->editor->getHeight(), 760);
        ASSERT_TRUE (shown->dropPhrase (phrase));
    }

    std::unique_ptr<WindowManager> windowManager;
    LoopbackHttpServer& server = chatServer();
    const int before = server.requestCount();
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostWindow> shown;
};
} // namespace

TEST_F (AITabInHost, AQuickIdeaAndAClickOnGenerateBringTheServersAnswerIntoTheSession)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    ASSERT_NO_FATAL_FAILURE (showWithPhrase (
        R"({"choices": [{"index": 0, "message": {"role": "assistant", "content": "```json\n[[36,0,480,100],[43,480,480,100],[36,960,480,100],[43,1440,480,100]]\n```"}}]})",
        "melody1.mid"));
    EXPECT_TRUE (shown->saveSettled ("Host-AITab-before-generate"));

    // In the 900 x 760 window: the quick idea "Bass" and the Generate button of the AI tab.
    shown->click ({ 106, 559 });
    shown->click ({ 255, 703 });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 1; })) << "the answer became a generation";
    ASSERT_EQ (server.requestCount(), before + 1);
    EXPECT_TRUE (server.requests()[(size_t) before].body.contains ("Create bassline")) << "the quick idea's request was sent";
    EXPECT_EQ (savedTransformationTypes (*plugin), juce::StringArray ("Loopback: Create bassline"));

    EXPECT_TRUE (shown->saveSettled ("Host-AITab-generated")) << "the table's row drawn, its flash ended";
}

// A producer's real click on the request field in a framed window, under a click-to-focus window
// manager: the window system's focus goes to the host's window and back, and the typing must
// still land in the field. A click on Generate then gives the keyboard back to the host.
TEST_F (AITabInHost, ARequestTypedAfterARealClickOnTheFieldIsTheRequestSent)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    windowManager = std::make_unique<WindowManager>();
    if (! windowManager->isRunning())
        GTEST_SKIP() << "needs openbox to manage the X screen (scripts/install-dependencies.sh installs it)";

    ASSERT_NO_FATAL_FAILURE (showWithPhrase (
        R"({"choices": [{"index": 0, "message": {"role": "assistant", "content": "[[36,0,480,100],[43,480,480,100]]"}}]})", "melody2.mid"));

    // In the 900 x 760 window: the AI tab's button, its request field and its Generate button.
    const auto handle = shown->window->getWindowHandle();
    const auto editorOrigin = shown->editor->getScreenPosition() - shown->window->getScreenPosition();
    const juce::Point<int> aiTab (212, 339), requestField (195, 491), generate (255, 703);

    // The tab's button takes the keyboard focus first, as it does for a producer who opens the tab.
    pressAt (handle, editorOrigin + aiTab);
    pressAt (handle, editorOrigin + requestField);
    EXPECT_TRUE (keyboardFocusIsOnWindowAt (handle, editorOrigin + requestField)) << "the plug-in's window has the keyboard";
    typeOnKeyboard (handle, "walking bass in fifths");
    pressAt (handle, editorOrigin + generate);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.requestCount() == before + 1; })) << "Generate sent no request (an empty field)";
    EXPECT_TRUE (server.requests()[(size_t) before].body.contains ("walking bass in fifths")) << server.requests()[(size_t) before].body;
    EXPECT_FALSE (keyboardFocusIsOnWindowAt (handle, editorOrigin + requestField)) << "the host has the keyboard again";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 1; }));
}
#endif
