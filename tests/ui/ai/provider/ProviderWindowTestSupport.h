#pragma once

#include "ai/LoopbackHttpServer.h"
#include "settings/InMemoryCredentialStore.h"
#include "settings/LLMProviderConfig.h"
#include "ui/ai/LLMConfigContent.h"
#include "ui/ai/LLMConfigWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvantis::test
{
/** One alert the window asked for. */
struct ShownAlert
{
    juce::MessageBoxIconType icon;
    juce::String title;
    juce::String message;
};

/** The provider window as a user meets it: a store with the built-in entries (OpenAI with a
    stored key, Gemini the default) in a fresh home, the window opened from a component standing for the settings page,
    and its alerts and removal question caught instead of shown. */
class ProviderWindowTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    /** Opens the window (after seeding the store) and catches its alerts. */
    LLMConfigWindow& openWindow();
    LLMConfigWindow::ConfigContent& content() { return window->getContent(); }

    /** Adds an OpenAI-compatible entry on the loopback server with this key; returns its id. */
    juce::String addLoopbackEntry (const juce::String& name, const juce::String& key, bool enabled = true);

    /** The id of the first stored entry with this name. */
    static juce::String idOf (const juce::String& name);

    /** Selects the list row of the entry with this id, as a click on it does. */
    void selectEntry (const juce::String& id);

    /** Types at the end of the editor's text, as keystrokes would. */
    static void typeAtEnd (juce::TextEditor& editor, const juce::String& text);

    /** Replaces the editor's whole text, as select-all and typing would. */
    static void replaceText (juce::TextEditor& editor, const juce::String& text);

    /** Presses the button as a click does (asynchronously) and delivers what follows. */
    static void press (juce::Button& button);

    /** Makes the keyring unreachable, as a session without one is: every read, write and removal
        of a key fails as unavailable. */
    void loseTheKeyring()
    {
        keys->failReads (CredentialStore::Status::unavailable);
        keys->failWrites (CredentialStore::Status::unavailable);
        keys->failRemovals (CredentialStore::Status::unavailable);
    }

    /** Answers the removal question that is open. */
    void answerConfirmation (bool ok);

    /** Runs the message loop until the test button is enabled again (a result came back). */
    bool waitForTestResult();

    /** The stored entry, read from the settings file on disk (void when absent). */
    static juce::var entryInFile (const juce::String& id);
    static juce::String settingsFileText();

    std::shared_ptr<InMemoryCredentialStore> keys;
    LoopbackHttpServer server;       ///< the ordinary entries' service
    LoopbackHttpServer hostedServer; ///< the hosted service
    std::unique_ptr<juce::Component> opener;
    juce::Component::SafePointer<LLMConfigWindow> window;
    std::vector<ShownAlert> alerts;
    std::vector<std::pair<juce::String, std::function<void (bool)>>> questions;

    static constexpr const char* chatPath = "/v1/chat/completions";
    static constexpr const char* openAiKey = "sk-openai-stored-key-0123456789";
};
} // namespace orvantis::test
