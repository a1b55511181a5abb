/*
 * Checks what the provider window's form shows and allows, without running a connection test. A
 * table of user steps is replayed, with a fresh window for each state, and compared with the
 * expected layout, button states and key field. Further tests cover the entry list, the defaults
 * of a new entry, the endpoint rules, the window's lifetime and its help callout. The last ones
 * compare rendered pixels of the key field and the exact bounds of the controls in both layouts.
 * The window opens on the hosted entry, so a test of the ordinary layout has to select another
 * entry or press Add first.
 */
#include "ProviderWindowTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"

using namespace orvantis::test;

namespace
{
class ProviderForm : public ProviderWindowTest
{
};

/** What the form shows after a user's steps. */
struct FormState
{
    const char* name;
    // Runs after the window has opened and before the checks. It gets the fixture as a parameter
    // because the table is built without capturing the test.
    std::function<void (ProviderForm&)> steps;
    bool hosted;
    bool saveEnabled;
    bool removeEnabled;
    int typeId;           ///< 0: not checked (hosted)
    const char* nameText; ///< expected name field text; null: not checked
    // Whether the key field counts as changed by the user; selecting an entry and showing its
    // masked key does not count.
    bool keyEdited;
    // Has a default so that the states that don't look at the key can leave it out.
    const char* formKey = nullptr; ///< the key the form stands for; null: not checked
};
} // namespace

TEST_F (ProviderForm, EachFormStateShowsItsRowsAndButtons)
{
    // Remove is off only for the hosted state. Save depends on the content: the name, the model
    // and an acceptable endpoint must all be there, as the last states show by spoiling one at a
    // time.
    const std::vector<FormState> states {
        { "hosted, as the window opens", [] (ProviderForm&) {}, true, true, false, 0, nullptr, false },
        { "OpenAI", [] (ProviderForm& t) { t.selectEntry (idOf ("OpenAI")); }, false, true, true, 1, "OpenAI", false },
        { "Gemini", [] (ProviderForm& t) { t.selectEntry (idOf ("Gemini")); }, false, true, true, 2, "Gemini", false },
        { "new", [] (ProviderForm& t) { press (t.content().addButton); }, false, false, true, 1, "New Provider", false },
        { "new with a model",
          [] (ProviderForm& t)
          {
              // A new form already has a name and an endpoint, so the model is all that Save was
              // waiting for. The key is still empty here and does not hold Save back.
              press (t.content().addButton);
              typeAtEnd (t.content().modelEditor, "gpt-4o");
          },
          false, true, true, 1, "New Provider", false },
        { "masked and untouched", [] (ProviderForm& t) { t.selectEntry (idOf ("OpenAI")); }, false, true, true, 1, "OpenAI", false,
          openAiKey },
        { "masked and edited",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              // Typing into the masked text extends the stored key behind it: the key ending in
              // 6789 becomes one ending in 6789X, although the field shows bullets.
              typeAtEnd (t.content().apiKeyEditor, "X");
          },
          false, true, true, 1, "OpenAI", true, "sk-openai-stored-key-0123456789X" },
        { "masked and partly deleted",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              // The caret must be at the end so that backspace takes the last character: a key
              // ending in 6789 becomes one ending in 678.
              t.content().apiKeyEditor.moveCaretToEnd();
              t.content().apiKeyEditor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
              // TextEditor reports changes through the message queue, so the queue has to run
              // before the form's state is read.
              runPendingMessages();
          },
          false, true, true, 1, "OpenAI", true, "sk-openai-stored-key-012345678" },
        { "endpoint in clear to another machine",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              // Plain http would carry the key unencrypted to another machine, so Save is turned
              // off; Remove does not depend on the endpoint.
              replaceText (t.content().endpointEditor, "http://api.example.com/v1/chat/completions");
          },
          false, false, true, 1, "OpenAI", false },
        { "endpoint in clear to this machine",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              // The same scheme is accepted here because the address is the loopback interface and
              // the request does not leave the machine.
              replaceText (t.content().endpointEditor, "http://127.0.0.1:8080/v1/chat/completions");
          },
          false, true, true, 1, "OpenAI", false },
        { "endpoint with another scheme",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              replaceText (t.content().endpointEditor, "ftp://api.example.com/v1");
          },
          false, false, true, 1, "OpenAI", false },
        { "empty model",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              replaceText (t.content().modelEditor, "");
          },
          false, false, true, 1, "OpenAI", false },
        { "empty name",
          [] (ProviderForm& t)
          {
              t.selectEntry (idOf ("OpenAI"));
              replaceText (t.content().nameEditor, "");
          },
          false, false, true, 1, "", false },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        // Opened anew for each state, since the steps assume that the window starts on the hosted
        // entry.
        openWindow();
        state.steps (*this);
        auto& c = content();

        EXPECT_EQ (c.isHostedLayout(), state.hosted);
        EXPECT_EQ (c.saveButton.isEnabled(), state.saveEnabled);
        EXPECT_EQ (c.removeButton.isEnabled(), state.removeEnabled);
        EXPECT_EQ (c.hostedInfoLabel.isVisible(), state.hosted);
        EXPECT_EQ (c.websiteLink.isVisible(), state.hosted);
        // These five editors belong to the ordinary layout and must be hidden together in the
        // hosted one.
        for (auto* row :
             std::initializer_list<juce::Component*> { &c.nameEditor, &c.typeCombo, &c.endpointEditor, &c.modelEditor, &c.apiKeyEditor })
            EXPECT_EQ (row->isVisible(), ! state.hosted);
        // One label serves both layouts: as the heading of the hosted entry and as the caption of
        // the name field.
        EXPECT_EQ (c.nameLabel.getText(), state.hosted ? "Orvantis AI" : "Name:");
        EXPECT_EQ (c.testStatusLabel.getText(), "Not tested");
        if (state.typeId != 0)
        {
            EXPECT_EQ (c.typeCombo.getSelectedId(), state.typeId);
        }
        if (state.nameText != nullptr)
        {
            EXPECT_EQ (c.nameEditor.getText(), state.nameText);
        }
        EXPECT_EQ (c.apiKeyEditor.isEdited(), state.keyEdited);
        if (state.formKey != nullptr)
        {
            // The field alone does not give the key; keyFor combines its edits with the stored
            // key, and an untouched field yields the stored key itself.
            EXPECT_EQ (c.apiKeyEditor.keyFor (c.storedApiKey), state.formKey);
        }

        // However many characters the key has, none is drawn in clear.
        EXPECT_EQ (c.apiKeyEditor.getPasswordCharacter(), (juce::juce_wchar) 0x2022);

        // Destroying the opener closes the window, so the edits of this state don't carry over to
        // the next.
        opener.reset();
        runPendingMessages();
    }
}

TEST_F (ProviderForm, ListRowsShowTypeNameAndTheDefaultMarker)
{
    openWindow();
    auto& c = content();
    const auto defaultId = SettingsManager::getInstance()->getDefaultProviderId();

    // The rows below are read by index, so a wrong count must stop the test here.
    ASSERT_EQ (c.getNumRows(), 4);
    EXPECT_EQ (c.getDefaultProviderId(), defaultId);
    EXPECT_EQ (c.getProviders()[0].name, "Gemini");
    EXPECT_EQ (c.getProviders()[0].id, defaultId);
    EXPECT_EQ (c.getProviders()[3].id, BuiltInProviders::hostedId);
    // The hosted entry is shown first, whatever its row.
    EXPECT_EQ (c.providerList.getSelectedRow(), 3);
    EXPECT_EQ (c.getCurrentProviderId(), BuiltInProviders::hostedId);
}

TEST_F (ProviderForm, AddKeepsTheListSelectionAndFillsTheDefaultEndpoint)
{
    openWindow();
    auto& c = content();
    press (c.addButton);

    // Row 3 is the hosted entry the window opened on. An unsaved entry has no row, so the list
    // keeps the old selection while the form already shows the new entry.
    EXPECT_EQ (c.providerList.getSelectedRow(), 3);
    // The id is given when the form is created, not when it is saved; the settings still answer
    // with an empty entry for it.
    EXPECT_EQ (c.getCurrentProviderId().length(), 32);
    EXPECT_TRUE (SettingsManager::getInstance()->getProvider (c.getCurrentProviderId()).id.isEmpty());
    EXPECT_EQ (c.endpointEditor.getText(), "https://api.openai.com/v1/chat/completions");

    // A switch to Gemini changes only the grey hint of a filled endpoint.
    c.typeCombo.setSelectedId (LLMConfigWindow::ConfigContent::geminiTypeId, juce::sendNotificationAsync);
    runPendingMessages();
    EXPECT_EQ (c.endpointEditor.getText(), "https://api.openai.com/v1/chat/completions");
    // The hint is what a cleared field would show. It follows the type, while the text already in
    // the field is kept as it may be the user's own.
    EXPECT_TRUE (c.endpointEditor.getTextToShowWhenEmpty().endsWith ("/v1/models"));
}

TEST_F (ProviderForm, EndpointRulesTakeHttpsAndLoopbackHttpOnly)
{
    using Content = LLMConfigWindow::ConfigContent;
    // The accepted scheme ignores case. The refused http addresses include two that start like a
    // loopback host but go on into another domain, such as 127.0.0.1.example.com, so comparing the
    // beginning of the text is not enough. A leading space is refused rather than trimmed.
    const std::pair<const char*, bool> cases[] = {
        { "https://api.openai.com/v1/chat/completions", true },
        { "HTTPS://api.openai.com/v1/chat/completions", true },
        { "http://localhost:11434/v1/chat/completions", true },
        { "http://127.0.0.1:8080/v1", true },
        { "http://[::1]:8080/v1", true },
        { "http://api.openai.com/v1/chat/completions", false },
        { "http://127.0.0.1.example.com/v1", false },
        { "http://localhost.example.com/v1", false },
        { " https://api.openai.com/v1", false },
        { "ftp://api.openai.com/v1", false },
        { "", false },
    };

    for (const auto& [endpoint, accepted] : cases)
        EXPECT_EQ (Content::isAcceptableEndpoint (endpoint), accepted) << endpoint;
}

TEST_F (ProviderForm, TheWindowIsOneAtATimeAndGoesWithItsOpener)
{
    auto& first = openWindow();
    EXPECT_EQ (first.getContent().getWidth(), LLMConfigWindow::defaultWidth);
    EXPECT_EQ (first.getContent().getHeight(), LLMConfigWindow::defaultHeight);
    EXPECT_TRUE (first.isAlwaysOnTop());

    // A request from a second opener returns the window that is already open instead of making
    // another.
    juce::Component otherOpener;
    EXPECT_EQ (LLMConfigWindow::showFor (otherOpener), &first);

    bool closedByUser = false;
    // The flag tells the two ways of closing apart: when the opener goes, the window goes without
    // calling onClose, whereas Cancel does call it.
    first.onClose = [&closedByUser] { closedByUser = true; };
    opener.reset();
    EXPECT_EQ (LLMConfigWindow::getOpenWindow(), nullptr);
    EXPECT_FALSE (closedByUser);
}

TEST_F (ProviderForm, CancelClosesThroughOnClose)
{
    openWindow();
    bool closed = false;
    // Replacing the callback must not keep the window open: Cancel calls it and the window still
    // goes.
    window->onClose = [&closed] { closed = true; };
    press (content().cancelButton);

    EXPECT_TRUE (closed);
    EXPECT_EQ (LLMConfigWindow::getOpenWindow(), nullptr);
}

TEST_F (ProviderForm, HelpShowsTheCalloutAndEscapeClosesIt)
{
    openWindow();
    auto& c = content();
    press (c.helpButton);

    // The overlay counts as shown while it is a child of the content, so its parent is what the
    // test looks at before and after Escape.
    EXPECT_EQ (c.helpOverlay.getParentComponent(), &c);
    EXPECT_TRUE (c.helpOverlay.helpText.startsWith ("Own API Keys"));
    ASSERT_EQ (c.helpOverlay.links.size(), 1u);

    c.helpOverlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (c.helpOverlay.getParentComponent(), nullptr);
    // Escape closes the callout and must not reach as far as the window beneath it.
    EXPECT_NE (LLMConfigWindow::getOpenWindow(), nullptr);
}

TEST_F (ProviderForm, NoCharacterOfAKeyIsDrawnInClear)
{
    // Keys of the same length look the same, however short: only bullets are drawn.
    openWindow();
    selectEntry (idOf ("OpenAI"));
    auto& field = content().apiKeyEditor;
    // A caret would be drawn into some pictures and not others, and the pixels would differ for a
    // reason unrelated to the key.
    field.setCaretVisible (false);

    auto pictureOf = [&field] (const juce::String& key)
    {
        field.showStoredKey (key);
        // Clears any selection, whose highlight would also show in the picture.
        field.setHighlightedRegion ({});
        return render (field);
    };

    const auto first = pictureOf ("abc");
    const auto second = pictureOf ("xyz");
    // Three characters again, but six bytes in UTF-8: the number of bullets must follow the
    // characters and not the bytes.
    const auto longer = pictureOf (juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9"));
    // Compares pixel by pixel and stops at the first difference, naming its position.
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;
            ASSERT_EQ (first.getPixelAt (x, y), longer.getPixelAt (x, y)) << x << ", " << y;
        }
}

TEST_F (ProviderForm, BothLayoutsPlaceTheirControlsAtTheWindowsSize)
{
    using R = juce::Rectangle<int>;
    openWindow();
    auto& c = content();

    // The three buttons under the form fill its column with gaps of 8: 288 + 205 + 8 = 501, 501 +
    // 205 + 8 = 714, and 714 + 70 = 784. The two under the list end at 272 like the list itself,
    // since 148 + 124 = 272.
    const std::vector<std::pair<juce::Component*, R>> shared {
        { &c.providerList, R (16, 16, 256, 370) }, { &c.addButton, R (16, 394, 124, 40) },     { &c.removeButton, R (148, 394, 124, 40) },
        { &c.saveButton, R (288, 394, 205, 40) },  { &c.cancelButton, R (501, 394, 205, 40) }, { &c.helpButton, R (714, 394, 70, 40) },
    };
    const std::vector<std::pair<juce::Component*, R>> hosted {
        { &c.nameLabel, R (288, 16, 496, 40) },       { &c.testButton, R (288, 72, 130, 30) },
        { &c.testStatusLabel, R (426, 72, 358, 30) }, { &c.hostedInfoLabel, R (288, 118, 496, 55) },
        { &c.websiteLink, R (288, 173, 150, 25) },
    };
    // Rows are 30 high with a gap of 8, so they start 38 apart: 16, 54, 92, 130, 168 and 206.
    // Captions take 100 from 288, and the fields run from 388 to 784.
    const std::vector<std::pair<juce::Component*, R>> ordinary {
        { &c.nameLabel, R (288, 16, 100, 30) },      { &c.nameEditor, R (388, 16, 396, 30) },
        { &c.typeLabel, R (288, 54, 100, 30) },      { &c.typeCombo, R (388, 54, 396, 30) },
        { &c.endpointEditor, R (388, 92, 396, 30) }, { &c.modelEditor, R (388, 130, 396, 30) },
        { &c.apiKeyLabel, R (288, 168, 100, 30) },   { &c.apiKeyEditor, R (388, 168, 396, 30) },
        { &c.testButton, R (288, 206, 150, 30) },    { &c.testStatusLabel, R (446, 206, 338, 30) },
    };

    auto expectPlaced = [] (const std::vector<std::pair<juce::Component*, R>>& placed)
    {
        for (const auto& [component, bounds] : placed)
            EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();
    };

    // The hosted layout is checked first because the window opens in it. The shared controls are
    // checked again after the switch, as they must not move with the layout.
    expectPlaced (shared);
    expectPlaced (hosted);

    selectEntry (idOf ("OpenAI"));
    expectPlaced (shared);
    expectPlaced (ordinary);
}
