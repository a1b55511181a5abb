/*
 * Checks where settings, history and logs are placed when XDG_CONFIG_HOME points elsewhere, and
 * how data left under ~/.config/orvantis is treated. Each test moves the variable before it asks
 * for the settings, because the folders depend on it. One test starts without earlier data; the
 * other plants some and follows it until a save gives the new folder a file of its own.
 */
#include "SettingsTestSupport.h"

#include "helpers/MidiFixtures.h"
#include "helpers/ScopedVariable.h"
#include "helpers/TestHome.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** XDG_CONFIG_HOME pointed away from ~/.config, where an earlier version kept the settings. */
struct MovedConfigHome
{
    // Members are initialised in the order of declaration and the variable takes its value from
    // folder, so folder has to stay above it.
    juce::File folder = home().getChildFile ("elsewhere/config");
    juce::File earlier = home().getChildFile (".config/orvantis");
    ScopedVariable variable { "XDG_CONFIG_HOME", folder.getFullPathName() };
};

juce::MidiBuffer twoNotes()
{
    return makeBuffer ({ { 60, 0.0, 1.0, 100, 1 }, { 64, 1.0, 1.0, 100, 1 } }, 120.0, 44100.0);
}
} // namespace

TEST (SettingsFolder, SettingsLogsAndHistoryGoWhereXdgConfigHomeSays)
{
    const MovedConfigHome moved;
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->setTooltipsEnabled (false);
    settings->addMidiHistoryEntry (twoNotes(), 44100.0, 120.0, "test", "phrase", 0.0, 0.0);
    OVLogger::getInstance()->logInfo ("SettingsFolder - a line");
    OVLogger::getInstance()->flushQueuedLines();

    const auto orvantisFolder = moved.folder.getChildFile ("orvantis");
    EXPECT_TRUE (orvantisFolder.getChildFile ("config.json").existsAsFile());
    EXPECT_TRUE (orvantisFolder.getChildFile ("Cache/history/history_0.mid").existsAsFile());
    EXPECT_EQ (OVLogger::getInstance()->getLogFile(), orvantisFolder.getChildFile ("logs/Orvantis.log"));
    EXPECT_TRUE (orvantisFolder.getChildFile ("logs/Orvantis.log").existsAsFile());
    EXPECT_FALSE (moved.earlier.exists()) << "nothing is written under ~/.config";
}

TEST (SettingsFolder, AnEarlierVersionsSettingsAndHistoryAreReadUntilTheNewFolderHasItsOwn)
{
    const MovedConfigHome moved;
    const juce::String earlierText = R"({ "tooltipsEnabled": false, "version": "0.1.0" })";
    ASSERT_TRUE (moved.earlier.getChildFile ("Cache/history").createDirectory());
    ASSERT_TRUE (moved.earlier.getChildFile ("config.json").replaceWithText (earlierText));
    ASSERT_TRUE (moved.earlier.getChildFile ("Cache/history/history_0.mid").replaceWithText ("MThd"));
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    // The default passed is true, so false can only come from a stored value, and the earlier file
    // is the one that holds it.
    EXPECT_FALSE (settings->getTooltipsEnabled (true)) << "read from " << moved.earlier.getFullPathName();
    EXPECT_EQ (settings->getHistoryCacheDir().getChildFile ("history_0.mid").loadFileAsString(), "MThd");

    // This setter saves at once. The new file then says true and the earlier one still false,
    // which lets the reload below show which of them was read.
    settings->setTooltipsEnabled (true);
    EXPECT_TRUE (moved.folder.getChildFile ("orvantis/config.json").existsAsFile());
    EXPECT_EQ (moved.earlier.getChildFile ("config.json").loadFileAsString(), earlierText) << "the earlier file is left as it was";

    // Dropping the instance makes the next getInstance() load from disk, as a new process would.
    // The default there is false, so a missing value could not pass.
    SettingsManager::discardInstanceForTesting();
    EXPECT_TRUE (SettingsManager::getInstance()->getTooltipsEnabled (false)) << "the new folder's settings win once they exist";
}
