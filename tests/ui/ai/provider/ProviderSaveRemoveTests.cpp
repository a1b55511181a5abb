/*
 * Checks what Save and Remove in the provider window do to the settings in memory, the settings
 * file, the credential store and the window itself. The stores are compared separately because the
 * key is split from its entry: the key goes to the credential store, while the file keeps an empty
 * apiKey. Saves that fail at the entry, at the file or at the key must be reported as failed.
 * Removal asks a question first, and its tests answer through answerConfirmation before looking at
 * the outcome.
 */
#include "ProviderWindowTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"

using namespace orvantis::test;

namespace
{
class ProviderSaving : public ProviderWindowTest
{
protected:
    // Reads the credential store directly, past the settings. An id without a key gives an empty
    // string, so a cleared key and an absent one look the same here.
    juce::String storedKey (const juce::String& id) const
    {
        const auto all = keys->getAllKeys();
        const auto found = all.find (id);
        return found != all.end() ? found->second : juce::String();
    }

    // Looks at the latest alert and is false when there is none; a test that saves repeatedly has
    // to empty the list in between.
    bool savedSuccessfully() const { return ! alerts.empty() && alerts.back().title == "Success"; }
};

/** A key field step and the key the credential store holds after Save. */
struct KeyCase
{
    const char* name;
    // Applied to the field after the entry has been selected, so it starts from the masked stored
    // key.
    std::function<void (ApiKeyField&)> edit;
    juce::String expectedKey;
};
} // namespace

TEST_F (ProviderSaving, TheKeyFieldDecidesTheStoredKey)
{
    const juce::String stored (openAiKey);
    const std::vector<KeyCase> cases {
        { "untouched", [] (ApiKeyField&) {}, stored },
        { "appended to the masked text", [] (ApiKeyField& f) { typeAtEnd (f, "-more"); }, stored + "-more" },
        { "one character deleted",
          [] (ApiKeyField& f)
          {
              f.moveCaretToEnd();
              f.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
              runPendingMessages();
          },
          stored.dropLastCharacters (1) },
        { "replaced", [] (ApiKeyField& f) { replaceText (f, "sk-brand-new"); }, "sk-brand-new" },
        { "replaced by a text with a bullet",
          [] (ApiKeyField& f)
          {
              // The bullet is also the character that masks the key, but typed as part of a new
              // key it must be kept. The literal is in two pieces because a hex escape takes in
              // all the hex digits that follow, and "cd" would be read as part of it.
              replaceText (f,
                           juce::String::fromUTF8 ("ab\xe2\x80\xa2"
                                                   "cd"));
          },
          juce::String::fromUTF8 ("ab\xe2\x80\xa2"
                                  "cd") },
        { "cleared", [] (ApiKeyField& f) { replaceText (f, ""); }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto id = idOf ("OpenAI");
        auto* settings = SettingsManager::getInstance();
        // Puts the original key back, since the case before has saved a different one.
        auto entry = settings->getProvider (id);
        entry.apiKey = stored;
        settings->updateProvider (entry);
        settings->save();

        openWindow();
        selectEntry (id);
        c.edit (content().apiKeyEditor);
        press (content().saveButton);

        EXPECT_TRUE (savedSuccessfully());
        EXPECT_EQ (storedKey (id), c.expectedKey);
        EXPECT_EQ (settings->getProvider (id).apiKey, c.expectedKey);
        // The file must have the property with an empty value: the fallback "missing" makes an
        // absent property fail as well.
        EXPECT_EQ (entryInFile (id).getProperty ("apiKey", "missing").toString(), "");
        // Saved and shown again: the field stands for the new stored key, untouched.
        EXPECT_FALSE (content().apiKeyEditor.isEdited());
        // A second edit would build on this copy, so it has to follow the save; a stale one would
        // bring the old key back.
        EXPECT_EQ (content().storedApiKey, c.expectedKey);

        alerts.clear();
        opener.reset();
        runPendingMessages();
    }
}

TEST_F (ProviderSaving, SaveKeepsTheStoredSwitchAndNormalisesTheType)
{
    // Stored as switched off. The form has no control for the switch in these tests, so Save must
    // carry the value over from the stored entry.
    const auto id = addLoopbackEntry ("Off switch", "sk-off", false);
    {
        auto* settings = SettingsManager::getInstance();
        auto entry = settings->getProvider (id);
        // An older spelling of the type stays in the settings until the window saves the entry,
        // which writes "openai-compatible".
        entry.type = "OpenAI";
        settings->updateProvider (entry);
        settings->save();
    }

    openWindow();
    selectEntry (id);
    replaceText (content().nameEditor, "Renamed");
    press (content().saveButton);

    ASSERT_TRUE (savedSuccessfully());
    const auto saved = SettingsManager::getInstance()->getProvider (id);
    EXPECT_EQ (saved.name, "Renamed");
    EXPECT_FALSE (saved.enabled);
    EXPECT_EQ (saved.type, "openai-compatible");
    EXPECT_EQ (entryInFile (id).getProperty ("name", {}).toString(), "Renamed");
    // The fallback is true, so a property left out of the file fails the check instead of passing
    // as off.
    EXPECT_FALSE ((bool) entryInFile (id).getProperty ("enabled", true));
    // Row 4 is the entry added after the four that were there; saving must not move the selection.
    EXPECT_EQ (content().providerList.getSelectedRow(), 4);
}

TEST_F (ProviderSaving, ANewEntryIsAppendedSelectedAndMasked)
{
    openWindow();
    auto& c = content();
    press (c.addButton);
    // Taken before the save to show that the entry is stored under the id the form was given at
    // the start.
    const auto id = c.getCurrentProviderId();
    replaceText (c.nameEditor, "Groq two");
    replaceText (c.endpointEditor, "https://api.groq.com/openai/v1/chat/completions");
    typeAtEnd (c.modelEditor, "llama");
    typeAtEnd (c.apiKeyEditor, "gsk-new-key-1234");
    press (c.saveButton);

    ASSERT_TRUE (savedSuccessfully());
    // Four entries were there before, so the new one is the fifth, at index 4.
    ASSERT_EQ (c.getNumRows(), 5);
    EXPECT_EQ (c.getProviders()[4].id, id);
    EXPECT_EQ (c.providerList.getSelectedRow(), 4);
    EXPECT_EQ (c.getCurrentProviderId(), id);
    EXPECT_FALSE (c.apiKeyEditor.isEdited());
    EXPECT_EQ (storedKey (id), "gsk-new-key-1234");
    // A new entry is switched on. The fallback is false here, so the property has to be present in
    // the file.
    EXPECT_TRUE ((bool) entryInFile (id).getProperty ("enabled", false));
}

TEST_F (ProviderSaving, ASaveTheStoreDidNotTakeIsReportedAsFailed)
{
    const auto id = addLoopbackEntry ("Vanishing", "sk-v");
    openWindow();
    selectEntry (id);

    // Gone from the store behind the window's back (another window removed it).
    SettingsManager::getInstance()->removeProvider (id);
    // The form still shows the entry, so Save can be pressed although the settings no longer know
    // its id.
    press (content().saveButton);

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Save Failed");
    // The failed save must not bring the removed entry back.
    EXPECT_TRUE (SettingsManager::getInstance()->getProvider (id).id.isEmpty());
}

TEST_F (ProviderSaving, ASaveThatCouldNotBeWrittenIsReportedAsFailed)
{
    openWindow();
    selectEntry (idOf ("OpenAI"));

    // A folder is put in the place of the settings file, which makes the write fail while the
    // settings in memory still work.
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory()); // nothing can be renamed over a folder
    replaceText (content().modelEditor, "gpt-5");
    press (content().saveButton);

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Save Failed");
}

TEST_F (ProviderSaving, AKeyTheCredentialStoreRefusedIsReportedAsFailed)
{
    openWindow();
    selectEntry (idOf ("OpenAI"));
    // Set before the press, so that it is the write caused by Save that the store refuses.
    keys->failWrites (CredentialStore::Status::failed);
    typeAtEnd (content().apiKeyEditor, "2");
    press (content().saveButton);

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Save Failed");
    // A refused write leaves the previous key in the store.
    EXPECT_EQ (storedKey (idOf ("OpenAI")), openAiKey);
}

//==============================================================================
namespace
{
// Takes over the helpers of the saving tests and gives the removal tests a suite name of their
// own.
class ProviderRemoval : public ProviderSaving
{
};
} // namespace

TEST_F (ProviderRemoval, ConfirmedRemovalDeletesEntryKeyAndFileEntry)
{
    const auto id = idOf ("OpenAI");
    openWindow();
    selectEntry (id);
    press (content().removeButton);
    // The press only asks; the entry is removed once the question has been answered with yes.
    // Asserted because questions[0] is read next.
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].first, "Are you sure you want to delete 'OpenAI'?");
    answerConfirmation (true);

    EXPECT_TRUE (SettingsManager::getInstance()->getProvider (id).id.isEmpty());
    // A void value means that the file has no such entry, which is more than an entry with empty
    // fields.
    EXPECT_TRUE (entryInFile (id).isVoid());
    EXPECT_EQ (keys->getAllKeys().count (id), 0u);
    EXPECT_EQ (content().getNumRows(), 3);
    // Of the four rows, the first and the last stay the first and the last, so row 1 now holds the
    // one other entry left. The form must show that entry and not the deleted one.
    EXPECT_EQ (content().providerList.getSelectedRow(), 1);
    EXPECT_EQ (content().getCurrentProviderId(), idOf ("Llama (Groq)"));
    EXPECT_TRUE (alerts.empty());
}

TEST_F (ProviderRemoval, RemovingTheLastRowSelectsTheNewLastRow)
{
    // Becomes row 4, the last. After its removal there is no row 4, so the selection has to fall
    // back to row 3.
    const auto id = addLoopbackEntry ("Last", "sk-last");
    openWindow();
    selectEntry (id);
    press (content().removeButton);
    answerConfirmation (true);

    EXPECT_EQ (content().getNumRows(), 4);
    EXPECT_EQ (content().providerList.getSelectedRow(), 3);
}

TEST_F (ProviderRemoval, CancelLeavesEverything)
{
    const auto id = idOf ("OpenAI");
    openWindow();
    selectEntry (id);
    press (content().removeButton);
    answerConfirmation (false);

    // An unknown id would come back as an empty entry, so an equal id shows that the entry is
    // still there.
    EXPECT_EQ (SettingsManager::getInstance()->getProvider (id).id, id);
    EXPECT_EQ (content().getNumRows(), 4);
    EXPECT_TRUE (logContains ("LLMConfigWindow::onRemoveClicked - User cancelled deletion"));
}

TEST_F (ProviderRemoval, TheDefaultEntryIsNeverRemoved)
{
    const auto id = SettingsManager::getInstance()->getDefaultProviderId();
    openWindow();
    selectEntry (id);
    press (content().removeButton);

    // The refusal comes before the question: the user is not asked to confirm something that will
    // not happen.
    EXPECT_TRUE (questions.empty());
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Cannot Remove Default Provider");
    EXPECT_EQ (SettingsManager::getInstance()->getProvider (id).id, id);
}

TEST_F (ProviderRemoval, TheGuardRereadsTheDefaultWhenTheUserConfirms)
{
    const auto id = idOf ("OpenAI");
    openWindow();
    selectEntry (id);
    press (content().removeButton);

    // Meanwhile the settings window makes this entry the default.
    auto* settings = SettingsManager::getInstance();
    // The entry was not the default when Remove was pressed, so the question was asked. The check
    // has to be repeated on the answer, or the default entry would be deleted.
    settings->setDefaultProviderId (id);
    settings->save();
    answerConfirmation (true);

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Cannot Remove Default Provider");
    EXPECT_EQ (settings->getProvider (id).id, id);
    EXPECT_EQ (settings->getDefaultProviderId(), id);
    // The window keeps its own copy of the default id, which has to catch up with the change made
    // elsewhere.
    EXPECT_EQ (content().getDefaultProviderId(), id);
}

TEST_F (ProviderRemoval, ARemovalLeavesNoDanglingDefault)
{
    auto* settings = SettingsManager::getInstance();
    // An id that matches no entry. Removing some other entry is the occasion on which the settings
    // are put right, with the hosted entry as the new default.
    settings->setDefaultProviderId ("an-entry-removed-elsewhere");
    settings->save();

    openWindow();
    selectEntry (idOf ("OpenAI"));
    press (content().removeButton);
    answerConfirmation (true);

    EXPECT_EQ (settings->getDefaultProviderId(), BuiltInProviders::hostedId);
    // Checks the file as well, since a correction made in memory alone would be lost at the next
    // start.
    EXPECT_EQ (juce::JSON::parse (settingsFileText()).getProperty ("ui", {}).getProperty ("defaultProviderId", {}).toString(),
               BuiltInProviders::hostedId);
}

TEST_F (ProviderRemoval, TheHostedEntryAndAMissingSelectionOnlyLog)
{
    openWindow();
    EXPECT_FALSE (content().removeButton.isEnabled());
    // The button is disabled for this entry, so the handler is called directly to reach its own
    // check.
    content().onRemoveClicked();
    EXPECT_TRUE (logContains ("LLMConfigWindow::onRemoveClicked - Cannot remove Orvantis AI"));

    // Without a selection the list reports row -1, which the handler must turn away before using
    // it as an index.
    content().providerList.deselectAllRows();
    content().onRemoveClicked();
    EXPECT_TRUE (logContains ("LLMConfigWindow::onRemoveClicked - Selected row: -1"));
    EXPECT_TRUE (logContains ("LLMConfigWindow::onRemoveClicked - Invalid selection, returning"));
    EXPECT_TRUE (questions.empty());
    EXPECT_TRUE (alerts.empty());
    EXPECT_EQ (content().getNumRows(), 4);
}

TEST_F (ProviderRemoval, TheWindowsOwnAlertReturnsAtOnceAndGoesWithTheWindow)
{
    openWindow();
    // An empty presenter takes away the test's collector, so the window shows its real alert.
    content().setAlertPresenter ({});
    selectEntry (SettingsManager::getInstance()->getDefaultProviderId());
    press (content().removeButton);

    // Index 0 is the topmost modal component. That it can be found right after the press shows
    // that the alert did not block the caller.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Cannot Remove Default Provider");
    EXPECT_TRUE (alert->isAlwaysOnTop());
    // Turns null when the alert is deleted, so the end of the test can watch for that without
    // touching a dead object.
    juce::Component::SafePointer<juce::Component> shown (alert);

    // The window goes first; the alert, in its own theme, is dismissed with it rather than left
    // modal over the plug-in's other windows, and goes once its dismissal is delivered.
    opener.reset();
    // Two stages: the alert stops being modal at once, while its deletion needs the message loop
    // to run.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown.getComponent() == nullptr; }));
}

// A key that no keyring holds lasts only until the host quits: the save says so instead of
// "saved successfully", and the window keeps saying so while no keyring can be reached.
TEST_F (ProviderSaving, WithoutAKeyringTheSaveAndTheWindowSayTheKeyLastsOnlyUntilTheHostQuits)
{
    struct Case
    {
        const char* name;
        bool keyringReachable;
    };

    // In this order: once the keyring is found unreachable it is left alone for the session.
    for (const auto& c : { Case { "a keyring stores the key", true }, Case { "no keyring is available", false } })
    {
        SCOPED_TRACE (c.name);
        if (! c.keyringReachable)
            loseTheKeyring();

        // Each round looks at its own alerts; the success of the first would otherwise stay in the
        // list.
        alerts.clear();
        openWindow();
        const auto id = idOf ("OpenAI");
        selectEntry (id);
        // A different key for each round, so the second cannot pass on what the first one stored.
        const juce::String typed = c.keyringReachable ? "sk-kept-in-the-keyring" : "sk-kept-in-memory";
        replaceText (content().apiKeyEditor, typed);
        press (content().saveButton);

        ASSERT_FALSE (alerts.empty());
        const auto& shown = alerts.back();
        // Holds with and without a keyring: the key is usable in memory for this session, and the
        // file does not get it as a substitute store.
        EXPECT_EQ (SettingsManager::getInstance()->getProvider (id).apiKey, typed);
        EXPECT_EQ (entryInFile (id).getProperty ("apiKey", "missing").toString(), "");

        if (c.keyringReachable)
        {
            EXPECT_EQ (shown.title, "Success");
            EXPECT_EQ (shown.message, "Provider saved successfully!");
            EXPECT_EQ (storedKey (id), typed);
            EXPECT_FALSE (content().keyringNotice.isVisible());
            // The checks below are for the round without a keyring.
            continue;
        }

        // The key does work for now, so this is a warning that says how long it lasts, not a plain
        // success.
        EXPECT_NE (shown.title, "Success");
        EXPECT_EQ (shown.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (shown.message.contains ("no keyring is available")) << shown.message;
        EXPECT_TRUE (shown.message.contains ("only until the host quits")) << shown.message;
        EXPECT_TRUE (content().keyringNotice.isVisible());
        EXPECT_TRUE (content().keyringNotice.getText().contains ("only until the host quits"));

        // Another entry shown in the window: the notice stays while the keyring is missing.
        selectEntry (idOf ("Gemini"));
        EXPECT_TRUE (content().keyringNotice.isVisible());
    }
}
