/*
 * Sets up and drives the provider window for its tests. SetUp swaps in a fake key store and
 * loopback addresses before it seeds the settings. A test may then add entries, calls openWindow
 * and acts through the helpers, which run the pending messages so that the effects are there on
 * return. Alerts and removal questions land in vectors on the fixture. TearDown destroys the
 * window before it clears the address overrides.
 */
#include "ProviderWindowTestSupport.h"

#include "ai/LLMRequestSupport.h"
#include "ai/ServiceAddresses.h"
#include "helpers/TestHome.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace orvantis::test
{
void ProviderWindowTest::SetUp()
{
    if (! haveDisplay())
        GTEST_SKIP() << "the provider window needs an X display";
#if JUCE_LINUX
    // Xvfb runs no window manager: the window's hints for one are refused, harmlessly.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif

    // The fake store goes in before the first settings call below, so the seeded key lands in it
    // and not in a real keyring.
    keys = std::make_shared<InMemoryCredentialStore>();
    SettingsManager::setCredentialStoreForTesting (keys);
    ServiceAddresses::overrideForTesting (hostedServer.baseUrl(), server.baseUrl());
    LLMRequestSupport::setDeadlineForTesting (0);

    // The built-in OpenAI entry gets a stored key, as a user's earlier save would have left it.
    auto* settings = SettingsManager::getInstance();
    // This is a local copy, so updateProvider has to hand it back for the key to be stored.
    auto openAi = settings->getProvider (idOf ("OpenAI"));
    openAi.apiKey = openAiKey;
    settings->updateProvider (openAi);
    settings->setDefaultProviderId (idOf ("Gemini"));
    settings->save();
}

void ProviderWindowTest::TearDown()
{
    opener.reset(); // takes the window with it
    ServiceAddresses::overrideForTesting ({}, {});
}

LLMConfigWindow& ProviderWindowTest::openWindow()
{
    opener = std::make_unique<juce::Component>();
    opener->setSize (900, 600);
    window = LLMConfigWindow::showFor (*opener);

    // Both presenters capture this fixture and are in place before the pending messages run, so an
    // alert raised while those are handled is recorded too.
    content().setAlertPresenter (
        [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) {
            alerts.push_back ({ icon, title, message });
        });
    content().setConfirmPresenter ([this] (const juce::String&, const juce::String& message, std::function<void (bool)> onResult)
                                   { questions.emplace_back (message, std::move (onResult)); });
    runPendingMessages();
    return *window;
}

juce::String ProviderWindowTest::addLoopbackEntry (const juce::String& name, const juce::String& key, bool enabled)
{
    auto* settings = SettingsManager::getInstance();
    const LLMProviderConfig entry {
        BuiltInProviders::makeId(), name, "openai-compatible", server.baseUrl() + chatPath, "test-model", key, enabled
    };
    settings->addProvider (entry);
    settings->save();
    return entry.id;
}

juce::String ProviderWindowTest::idOf (const juce::String& name)
{
    for (const auto& entry : SettingsManager::getInstance()->getProviderSummaries())
        if (entry.name == name)
            return entry.id;
    return {};
}

void ProviderWindowTest::selectEntry (const juce::String& id)
{
    const auto& rows = content().getProviders();
    // An id without a row leaves the selection as it was.
    for (int row = 0; row < rows.size(); ++row)
        if (rows.getReference (row).id == id)
            content().providerList.selectRow (row);
    runPendingMessages();
}

void ProviderWindowTest::typeAtEnd (juce::TextEditor& editor, const juce::String& text)
{
    editor.moveCaretToEnd();
    editor.insertTextAtCaret (text);
    runPendingMessages();
}

void ProviderWindowTest::replaceText (juce::TextEditor& editor, const juce::String& text)
{
    editor.selectAll();
    editor.insertTextAtCaret (text);
    runPendingMessages();
}

void ProviderWindowTest::press (juce::Button& button)
{
    button.triggerClick();
    runPendingMessages();
}

void ProviderWindowTest::answerConfirmation (bool ok)
{
    ASSERT_EQ (questions.size(), 1u);
    // The callback is moved out and the list emptied before the call, so a question asked from
    // inside it is kept for the next answer.
    auto onResult = std::move (questions.back().second);
    questions.clear();
    onResult (ok);
    runPendingMessages();
}

bool ProviderWindowTest::waitForTestResult()
{
    // An enabled button counts as a result, so the click must have disabled it before this is
    // called. If the window is gone the condition stays false instead of reaching through a null
    // pointer.
    return runMessageLoopUntil ([this] { return window != nullptr && content().testButton.isEnabled(); });
}

juce::String ProviderWindowTest::settingsFileText()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("orvantis")
        .getChildFile ("config.json")
        .loadFileAsString();
}

juce::var ProviderWindowTest::entryInFile (const juce::String& id)
{
    // A missing or unparsable file gives a void var. Its llmProviders lookup falls back to the
    // void default, getArray is then null and the loop is skipped.
    const auto root = juce::JSON::parse (settingsFileText());
    if (auto* entries = root.getProperty ("llmProviders", {}).getArray())
        for (const auto& entry : *entries)
            if (entry.getProperty ("id", {}).toString() == id)
                return entry;
    return {};
}
} // namespace orvantis::test
