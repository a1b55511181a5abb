/*
 * Checks the settings store beneath the provider window: listing entries and opening the window
 * make no credential store calls, and adding, updating and saving report whether they worked. Both
 * tests start from the fixture's in-memory key store and seeded settings.
 */
#include "ProviderWindowTestSupport.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"

using namespace orvantis::test;

namespace
{
class ProviderStoreListing : public ProviderWindowTest
{
};
} // namespace

TEST_F (ProviderStoreListing, TheWindowListsEntriesWithoutTouchingTheCredentialStore)
{
    const auto callsBefore = keys->getNumCalls();
    const auto summaries = SettingsManager::getInstance()->getProviderSummaries();
    openWindow();

    ASSERT_EQ (summaries.size(), 4);
    EXPECT_EQ (summaries[1].name, "OpenAI");
    EXPECT_EQ (summaries[1].type, "openai-compatible");
    EXPECT_EQ (keys->getNumCalls(), callsBefore);
}

TEST_F (ProviderStoreListing, TheStoreTellsWhetherItTookAnEntryAndWroteTheFile)
{
    auto* settings = SettingsManager::getInstance();
    LLMProviderConfig entry { "listing-id", "Listed", "openai-compatible", "https://example.com/v1", "m", "k", true };

    EXPECT_FALSE (settings->updateProvider (entry));
    EXPECT_TRUE (settings->addProvider (entry));
    EXPECT_TRUE (settings->updateProvider (entry));
    EXPECT_TRUE (settings->save());

    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    // A directory under the file's own name leaves the next save nothing it can write to, so it
    // has to return false.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (settings->save());
}
