/*
 * Plants a recognisable key and follows it through a masked and an edited form, two failing tests
 * whose error quotes it, and a save. The key must reach the credential store and the request
 * header, but not the alerts, the status label or a file under the test's home folder. The files
 * are searched last, once the window has closed.
 */
#include "ProviderWindowTestSupport.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"

using namespace orvantis::test;

namespace
{
class ProviderKeyLeak : public ProviderWindowTest
{
};

const juce::String plantedKey ("PLANTED-KEY-7c1e9a3b5d");

bool fileHolds (const juce::File& file, const juce::String& text)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    const auto needle = text.toStdString();
    // Built with an explicit size, because a picture holds zero bytes that would otherwise end the
    // text early.
    const auto haystack = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return haystack.find (needle) != std::string::npos;
}
} // namespace

TEST_F (ProviderKeyLeak, APlantedKeyReachesNoFileLogAlertOrPicture)
{
    // Asks for the detailed log, so that the search covers the debug lines too.
    setSetting ("logging", "level", "DEBUG");
    SettingsManager::getInstance()->save();

    // The service quotes the key back in its error, as some do.
    auto quoting = [] (const juce::String& key)
    { return LoopbackHttpServer::json ("{\"error\": {\"message\": \"Incorrect API key provided: " + key + "\"}}", 400); };
    server.setReply (chatPath, quoting (plantedKey));
    const auto id = addLoopbackEntry ("Planted", plantedKey);
    // Inside the home folder, so the final search includes the pictures.
    const auto shots = home().getChildFile ("shots");

    openWindow();
    selectEntry (id);
    writePng (render (content()), shots.getChildFile ("masked.png"));

    press (content().testButton);
    ASSERT_TRUE (waitForTestResult());
    ASSERT_EQ (alerts.size(), 1u);

    // The longer key still contains the planted one, so a single search text finds both.
    typeAtEnd (content().apiKeyEditor, "-2");
    writePng (render (content()), shots.getChildFile ("edited.png"));
    press (content().saveButton);
    server.setReply (chatPath, quoting (plantedKey + "-2"));
    press (content().testButton);
    ASSERT_TRUE (waitForTestResult());

    // The key went where it belongs, and nowhere else.
    EXPECT_EQ (keys->getAllKeys()[id], plantedKey + "-2");
    ASSERT_EQ (server.requestCount(), 2);
    EXPECT_EQ (server.requests()[1].headers["Authorization"], "Bearer " + plantedKey + "-2");

    for (const auto& alert : alerts)
    {
        EXPECT_FALSE (alert.message.contains (plantedKey)) << alert.message;
        EXPECT_FALSE (alert.message.containsIgnoreCase ("Bearer")) << alert.message;
        EXPECT_FALSE (alert.message.containsIgnoreCase ("Authorization")) << alert.message;
    }
    EXPECT_FALSE (content().testStatusLabel.getText().contains (plantedKey));

    opener.reset();
    runPendingMessages();

    // Counted so that a search that found no files cannot pass.
    int scanned = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (home(), true, "*", juce::File::findFiles))
    {
        ++scanned;
        EXPECT_FALSE (fileHolds (entry.getFile(), plantedKey)) << entry.getFile().getFullPathName();
        EXPECT_FALSE (fileHolds (entry.getFile(), "Bearer ")) << entry.getFile().getFullPathName();
    }
    EXPECT_GE (scanned, 4); // settings, log, two pictures
}
