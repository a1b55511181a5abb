// A key planted in a provider entry appears in no file, log line, alert or text on the screen
// during a run that ends in an error the service echoes the key in.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/DebugLogging.h"
#include "tests/helpers/LogReader.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The same text goes into the provider entry, the service's error message and every search below,
// so a match can only come from this test.
const juce::String plantedKey ("sk-PLANTED-7f3e9a1c5b2d8e4f");

/** Every text a component tree shows: labels, buttons, editors, tooltips, names. */
void collectTexts (juce::Component& component, juce::StringArray& texts)
{
    // The casts are independent tests, not a chain, so a component adds its texts for each type it
    // matches. PrimaryButton needs its own branch because its caption is read with getText. The
    // children follow recursively, whether visible or not.
    texts.add (component.getName());
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        texts.add (label->getText());
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        texts.add (button->getButtonText()), texts.add (button->getTooltip());
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        texts.add (editor->getText()), texts.add (editor->getTooltip());
    if (auto* primary = dynamic_cast<PrimaryButton*> (&component))
        texts.add (primary->getText()), texts.add (primary->getTooltip());
    for (auto* child : component.getChildren())
        collectTexts (*child, texts);
}

juce::Array<juce::File> filesUnder (const juce::File& folder)
{
    // Searches subfolders and hidden files too, but follows no symbolic links, so the search stays
    // inside the folder.
    return folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
}
} // namespace

TEST (AIKeyLeak, APlantedKeyReachesNoFileLogAlertOrScreenText)
{
    enableDebugLogging();
    AITabRig rig;
    auto entry = loopbackProvider (rig.server, "Loopback", plantedKey);
    addProvider (entry, true);
    // Forces the entry to disk, so the settings have been written with the key in them before the
    // files are searched.
    SettingsManager::getInstance()->save();

    // The service repeats the key in its error message, which gives it a path into the alert, the
    // log and the screen.
    rig.server.setReply (chatPath,
                         LoopbackHttpServer::json (R"({"error": {"message": "Incorrect API key provided: )" + plantedKey + "\"}}", 400));
    rig.loadPhrase();
    rig.type ("Add chords");
    rig.clickGenerate();
    ASSERT_TRUE (rig.waitForRunEnd());
    ASSERT_EQ (rig.server.requestCount(), 1);
    // Without this check the searches below would also pass if the key had never been used at all.
    EXPECT_TRUE (rig.server.requests()[0].headers["Authorization"].contains (plantedKey)) << "the key did travel, in its header";

    ASSERT_EQ (rig.alerts.size(), 1);
    EXPECT_TRUE (rig.alerts[0].startsWith ("Generation Error: Failed to generate: "));
    for (const auto& alert : rig.alerts)
        EXPECT_FALSE (alert.contains (plantedKey)) << alert;

    juce::StringArray texts;
    // The panel needs a size before it can be laid out and drawn into an image.
    rig.panel->setSize (450, 800);
    collectTexts (*rig.panel, texts);
    const auto shot = render (*rig.panel);
    // Saved under the home folder before the search, so the picture is one of the files looked
    // through.
    writePng (shot, home().getChildFile ("panel-after-error.png"));
    for (const auto& text : texts)
        EXPECT_FALSE (text.contains (plantedKey)) << text;

    // Shows that the failure was logged, so finding no key in the files is not just the result of
    // an empty log.
    EXPECT_TRUE (logContains ("AI 2 sequential generation error: "));
    for (const auto& file : filesUnder (home()))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        EXPECT_FALSE (bytes.toString().contains (plantedKey)) << file.getFullPathName();
        // A second, wider check: the prefix of the authorization header would give away a logged
        // request even if its key had been cut or masked.
        EXPECT_FALSE (
            juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (bytes.getData())), bytes.getSize()).contains ("Bearer "))
            << "no request header in " << file.getFullPathName();
    }
}
