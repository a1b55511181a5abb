/*
 * Walks the provider window through its states, saves pictures of them and checks a few pixels,
 * bounds and texts on the way. One long test carries a single window from opening to its smallest
 * size, so a step starts from the selection, replies and alerts that earlier steps left. A second
 * test covers saving while the keyring is unreachable. Alerts are caught by the fixture, so they
 * are rebuilt from their recorded text to be pictured.
 */
#include "ProviderWindowTestSupport.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/ai/ProviderWindowAlerts.h"

using namespace orvantis::test;

namespace
{
// The pixel checks compare exact ARGB values, so a change to the window's colours has to be made
// here as well.
constexpr juce::uint32 windowBackground = 0xff232323;
constexpr juce::uint32 selectedRow = 0xff3d3d3d;
constexpr juce::uint32 plainRow = 0xff2a2a2a;

class ProviderWindowPictures : public ProviderWindowTest
{
protected:
    /** The window's content as the screen shows it, saved under the state's name. */
    juce::Image shoot (const juce::String& state)
    {
        runPendingMessages();
        // A pressed button flashes for a moment after the click; the picture shows it released.
        EXPECT_TRUE (runMessageLoopUntil (
            [this]
            {
                for (auto* button :
                     { &content().addButton, &content().removeButton, &content().testButton, &content().saveButton, &content().helpButton })
                    if (button->getState() == juce::Button::buttonDown)
                        return false;
                return true;
            }))
            << state << ": every button released";
        auto image = render (content());
        writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile ("ProviderWindow-" + state + ".png"));
        return image;
    }

    void shootAlert (const juce::String& state, const ShownAlert& alert)
    {
        auto window = ProviderWindowAlerts::make (content().lookAndFeel, alert.icon, alert.title, alert.message);
        auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        // The alert borrows the content's look and feel and lets go of it before it is destroyed
        // at the end of this function.
        window->setLookAndFeel (nullptr);
        writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile ("ProviderWindow-alert-" + state + ".png"));
    }

    /** The list row's colour at a point left of its text. */
    juce::uint32 rowColour (const juce::Image& image, int row)
    {
        const auto list = content().providerList.getBounds();
        // Rows are taken as 30 pixels high and the list as unscrolled: row 3 is sampled 3 * 30 +
        // 15 = 105 pixels below the list's top, halfway down the row.
        return argbAt (image, list.getX() + 3, list.getY() + row * 30 + 15);
    }
};
} // namespace

TEST_F (ProviderWindowPictures, EveryStateOfTheWindow)
{
    // The entry is stored before the window opens, so the list already has its row when
    // selectEntry looks for it below.
    const auto loopback = addLoopbackEntry ("Local model", "sk-local-key-123456");
    openWindow();
    auto& c = content();
    ASSERT_EQ (c.getWidth(), 800);
    ASSERT_EQ (c.getHeight(), 450);

    auto hosted = shoot ("hosted-entry");
    EXPECT_EQ (argbAt (hosted, 2, 2), windowBackground);
    EXPECT_EQ (rowColour (hosted, 3), selectedRow);
    EXPECT_EQ (rowColour (hosted, 0), plainRow);
    EXPECT_EQ (c.testButton.getBounds(), juce::Rectangle<int> (288, 72, 130, 30));

    hostedServer.setReply ("/v1/quota", LoopbackHttpServer::json (R"({"left": 17, "limit": 20})"));
    press (c.testButton);
    ASSERT_TRUE (waitForTestResult());
    shoot ("hosted-allowance");

    selectEntry (idOf ("OpenAI"));
    auto openAi = shoot ("openai-entry");
    EXPECT_EQ (rowColour (openAi, 1), selectedRow);
    EXPECT_EQ (c.apiKeyEditor.getBounds(), juce::Rectangle<int> (388, 168, 396, 30));
    EXPECT_EQ (c.saveButton.getBounds(), juce::Rectangle<int> (288, 394, 205, 40));

    typeAtEnd (c.apiKeyEditor, "-new");
    shoot ("openai-key-edited");

    replaceText (c.endpointEditor, "http://api.example.com/v1/chat/completions");
    shoot ("invalid-endpoint");
    EXPECT_FALSE (c.saveButton.isEnabled());

    selectEntry (idOf ("Gemini"));
    shoot ("gemini-default-entry");

    press (c.addButton);
    shoot ("new-entry");
    typeAtEnd (c.modelEditor, "gpt-4o-mini");
    shoot ("new-entry-with-model");

    selectEntry (loopback);
    auto answer = LoopbackHttpServer::json (R"({"choices": [{"message": {"content": "OK"}}]})");
    answer.delayMs = 1000; // long enough to picture the running test
    server.setReply (chatPath, answer);
    // The reply is held back for 1000 ms and shoot spends part of that waiting for the button's
    // release, so the picture and the label check have to come before waitForTestResult.
    press (c.testButton);
    shoot ("testing");
    EXPECT_EQ (c.testStatusLabel.getText(), "Testing...");
    ASSERT_TRUE (waitForTestResult());
    shoot ("test-ok");

    server.setReply (chatPath, LoopbackHttpServer::json (R"({"error": {"message": "bad", "code": "invalid_api_key"}})", 401));
    press (c.testButton);
    ASSERT_TRUE (waitForTestResult());
    shoot ("test-failed");
    // Calling back() on an empty vector is undefined, hence the guard. The vector is not cleared
    // between steps, so back() is the newest alert from here on.
    ASSERT_FALSE (alerts.empty());
    shootAlert ("connection-failed", alerts.back());

    press (c.saveButton);
    ASSERT_EQ (alerts.back().title, "Success");
    shoot ("saved");
    shootAlert ("saved", alerts.back());

    selectEntry (SettingsManager::getInstance()->getDefaultProviderId());
    press (c.removeButton);
    // The default entry is refused with an alert and no question, which matters for the removal
    // further down: answerConfirmation insists on exactly one open question.
    ASSERT_EQ (alerts.back().title, "Cannot Remove Default Provider");
    shootAlert ("cannot-remove-default", alerts.back());

    press (c.helpButton);
    shoot ("help");
    c.helpOverlay.close();

    selectEntry (loopback);
    press (c.removeButton);
    answerConfirmation (true);
    shoot ("after-removal");

    // The smallest size the window allows.
    window->setSize (600, 350);
    runPendingMessages();
    ASSERT_EQ (c.getWidth(), 600);
    shoot ("smallest-size");
}

TEST_F (ProviderWindowPictures, SavedWithoutAKeyring)
{
    // SetUp has already stored the OpenAI key by now. From here on a key write fails, so the save
    // ends in an alert other than Success and the notice appears.
    loseTheKeyring();
    openWindow();
    auto& c = content();

    selectEntry (idOf ("OpenAI"));
    replaceText (c.apiKeyEditor, "sk-kept-until-the-host-quits");
    press (c.saveButton);
    ASSERT_FALSE (alerts.empty());
    ASSERT_NE (alerts.back().title, "Success");
    ASSERT_TRUE (c.keyringNotice.isVisible());

    shoot ("saved-without-keyring");
    shootAlert ("saved-without-keyring", alerts.back());

    // The notice sits between the test row and the buttons, clear of both.
    EXPECT_GE (c.keyringNotice.getY(), c.testButton.getBottom());
    EXPECT_LE (c.keyringNotice.getBottom(), c.saveButton.getY());
}
