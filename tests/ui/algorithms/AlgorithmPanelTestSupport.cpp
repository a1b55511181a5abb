/*
 * Gives the panel tests a processor with its panel, and a direct view of the settings file on
 * disk. The stored values are parsed afresh from the file at each call, so a test sees what was
 * really saved and not what is held in memory.
 */
#include "AlgorithmPanelTestSupport.h"

#include "ui/UiTestSupport.h"
#include "helpers/TestHome.h"
#include "settings/SettingsTree.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
namespace
{
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}
} // namespace

void writeSettingsFile (const juce::String& json)
{
    // The folder may not exist yet, and writing the file needs it.
    auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (json));
}

juce::var storedAlgorithmValue (const juce::String& cardId, const juce::String& key)
{
    const auto root = juce::JSON::parse (settingsFile().loadFileAsString());
    const auto* value = SettingsTree::find (root, { "algorithms", cardId, key });
    // Returns a copy, because the pointer leads into `root`, which ends with this function. A
    // stored null reads the same as a missing key; hasStoredAlgorithmValue tells them apart.
    return value != nullptr ? *value : juce::var();
}

bool hasStoredAlgorithmValue (const juce::String& cardId, const juce::String& key)
{
    const auto root = juce::JSON::parse (settingsFile().loadFileAsString());
    return SettingsTree::find (root, { "algorithms", cardId, key }) != nullptr;
}

juce::Time settingsFileTime()
{
    return settingsFile().getLastModificationTime();
}

PanelFixture::PanelFixture()
{
    reopen();
}

PanelFixture::~PanelFixture()
{
    // The theme is detached while both objects still exist. The panel is declared last, so it is
    // destroyed before the theme and the processor.
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
}

void PanelFixture::reopen()
{
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
    // The old panel goes before the new one is built, so two panels never share the processor.
    // Assigning directly would build the new one first.
    panel.reset();

    panel = std::make_unique<AlgorithmPanel> (processor);
    panel->setLookAndFeel (&theme);
    panel->setSize (420, 402);
}

void PanelFixture::settle()
{
    // The last editor to report is the chord-to-melody length slider.
    EXPECT_TRUE (runMessageLoopUntil ([] { return hasStoredAlgorithmValue ("chord2melody", "noteLength"); }));
    // Handles what is still queued once that value is on disk.
    EXPECT_TRUE (runPendingMessages());
}

void PanelFixture::clickCard (const juce::String& cardId)
{
    auto* card = panel->getCard (cardId);
    ASSERT_NE (card, nullptr) << cardId;
    // The click is a toggle: on a card that is already on, it switches the card off.
    clickAt (*card, { 10, 50 });
}

AlgorithmParameterRow& PanelFixture::row (const juce::String& cardId, const juce::String& key)
{
    auto* found = panel->findRow (cardId, key);
    if (found == nullptr)
        ADD_FAILURE() << "no row " << cardId << " / " << key;
    return *found;
}

Window::Window (juce::Component& content)
{
    setSize (900, 600);
    addAndMakeVisible (content);
}
} // namespace orvantis::test
