/*
 * Checks how SettingsManager keeps its list of AI providers: looking up, adding, updating and
 * removing entries, and the repairs made while settings are loaded. Entries live in the
 * "llmProviders" array, while their keys go to a separate credential store that
 * useInMemoryCredentials() returns. That store, and any settings file a test writes, must be ready
 * before the first getInstance() call, because loading, moving old keys and choosing the default
 * happen there. Fresh settings hold four entries, which is where the expected totals come from.
 * Several tests also make sure that keys stay out of the log or the settings file.
 */
#include "SettingsTestSupport.h"

#include "helpers/LogReader.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
LLMProviderConfig entry (const juce::String& id, const juce::String& name, const juce::String& key = {})
{
    // The values follow the field order id, name, type, endpoint, model, key, enabled. The
    // initialiser has no field names, so a change of that order would mix up the texts without an
    // error.
    return { id, name, "openai-compatible", "https://example.invalid/v1/chat/completions", "model-x", key, true };
}
} // namespace

TEST (ProviderEntries, AnIdAddedTwiceGivesTwoEntriesTheFirstIsFoundAndRemovalTakesBoth)
{
    // The returned store is kept so that the test can see whether removing the provider also
    // removes its key.
    auto keys = useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->addProvider (entry ("twin", "First", "sk-first"));
    settings->addProvider (entry ("twin", "Second"));
    settings->save();

    // Four default entries plus the two added ones. An id already in use is accepted, not refused
    // or merged.
    EXPECT_EQ (settings->getProviders().size(), 6);
    // Lookup runs from the front of the list and stops at the first match.
    EXPECT_EQ (settings->getProvider ("twin").name, "First");

    settings->removeProvider ("twin");

    EXPECT_EQ (settings->getProviders().size(), 4);
    // A failed lookup returns an entry with an empty id, which is how callers can tell that
    // nothing was found.
    EXPECT_TRUE (settings->getProvider ("twin").id.isEmpty());
    EXPECT_EQ (keys->getAllKeys().count ("twin"), 0u);
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - Old array size: 6"));
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - New array size: 4"));
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - Provider found and removed: YES"));
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - Array updated in configData"));
    // The removed provider had a key, and none of the steps logged above may reveal it.
    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-first"));
}

TEST (ProviderEntries, RemovingAnUnknownIdDropsElementsThatAreNotObjectsAndSaysNo)
{
    useInMemoryCredentials();
    // Two of the four elements are a number and a text, so the size before removal is 4 although
    // there are only two real entries.
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("orvantis-service", "Orvantis AI", "") + ", 5, \"text\", "
                       + providerJson ("p1", "One", "") + "], \"ui\": {\"defaultProviderId\": \"orvantis-service\"}}");
    auto* settings = SettingsManager::getInstance();

    settings->removeProvider ("nobody");

    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - Old array size: 4"));
    // The array is rebuilt from its objects, so it shrinks from 4 to 2 even though no id matched.
    // A smaller size alone therefore does not mean that a provider was removed.
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - New array size: 2"));
    EXPECT_TRUE (logContains ("SettingsManager::removeProvider - Provider found and removed: NO"));
    EXPECT_EQ (settings->getProviders().size(), 2);
}

TEST (ProviderEntries, RemovalLeavesTheDefaultIdAlone)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->removeProvider ("orvantis-service");

    // The default may name an entry that is no longer in the list, so code that uses it must
    // expect the lookup to fail.
    EXPECT_EQ (settings->getDefaultProviderId(), "orvantis-service");
    EXPECT_EQ (settings->getProviders().size(), 3);
}

TEST (ProviderEntries, TheEmptyIdFindsTheFirstEntryWithoutAnId)
{
    useInMemoryCredentials();
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "") + ", {\"name\": \"Nameless\"}, "
                       + providerJson ("", "Blank", "") + "]}");
    auto* settings = SettingsManager::getInstance();

    // A missing id reads as empty text, so "Nameless" matches and comes before "Blank", whose id
    // is written out as empty.
    const auto found = settings->getProvider ("");
    EXPECT_EQ (found.name, "Nameless");
    EXPECT_EQ (found.type, "");
    // A missing "enabled" reads as false, so an incomplete entry is not switched on by accident.
    EXPECT_FALSE (found.enabled);
}

TEST (ProviderEntries, AnEntryIsReadWithAllSevenFieldsAndStoredInTheirOrder)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    // Each text differs from the others, so two swapped fields would show up below.
    settings->addProvider ({ "p7", "Seven", "gemini", "https://example.invalid/v1/models", "g-7", "sk-7", false });
    const auto read = settings->getProvider ("p7");

    EXPECT_EQ (read.id, "p7");
    EXPECT_EQ (read.name, "Seven");
    EXPECT_EQ (read.type, "gemini");
    EXPECT_EQ (read.endpoint, "https://example.invalid/v1/models");
    EXPECT_EQ (read.model, "g-7");
    EXPECT_EQ (read.apiKey, "sk-7");
    EXPECT_FALSE (read.enabled);

    settings->save();
    // Index 4 is the first place after the four default entries, as new providers are added at the
    // end.
    const auto stored = readSettingsFile()["llmProviders"][4];
    juce::StringArray names;
    for (const auto& property : stored.getDynamicObject()->getProperties())
        names.add (property.name.toString());
    EXPECT_EQ (names, juce::StringArray ({ "id", "name", "type", "endpoint", "model", "apiKey", "enabled" }));
}

TEST (ProviderEntries, UpdateChangesTheFirstMatchingEntryOnly)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    settings->addProvider (entry ("p1", "Old"));

    settings->updateProvider ({ "p1", "New", "gemini", "https://example.invalid/v2", "g", "sk-x", false });
    // No entry has this id. An update must not add one, so the total stays at 4 + 1 = 5.
    settings->updateProvider (entry ("missing", "Ghost"));

    const auto updated = settings->getProvider ("p1");
    EXPECT_EQ (updated.name, "New");
    EXPECT_EQ (updated.type, "gemini");
    EXPECT_EQ (updated.apiKey, "sk-x");
    EXPECT_FALSE (updated.enabled);
    EXPECT_TRUE (settings->getProvider ("missing").id.isEmpty());
    EXPECT_EQ (settings->getProviders().size(), 5);
}

TEST (ProviderEntries, ListingLogsItsStepsButNoKey)
{
    auto keys = useInMemoryCredentials();
    // The key is placed in the store before the settings load, so the listing can return it
    // although it was never passed to addProvider().
    keys->setKey ("p1", "sk-secret-listing");
    // The parse steps are debug lines, so the file has to set the level to DEBUG for the checks
    // below to find them.
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "") + "], \"logging\": {\"level\": \"DEBUG\"}}");
    auto* settings = SettingsManager::getInstance();

    const auto providers = settings->getProviders();

    // The file lists one provider. The second is the hosted service, which is added on loading
    // when it is missing.
    ASSERT_EQ (providers.size(), 2);
    EXPECT_EQ (providers[0].apiKey, "sk-secret-listing");
    EXPECT_TRUE (logContains ("SettingsManager::parseProvidersFromConfig - Starting parse"));
    EXPECT_TRUE (logContains ("SettingsManager::parseProvidersFromConfig - Found array with 2 providers"));
    EXPECT_TRUE (logContains ("SettingsManager::parseProvidersFromConfig - Parsed provider: One (ID: p1)"));
    EXPECT_TRUE (logContains ("SettingsManager::parseProvidersFromConfig - Returning 2 providers"));
    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-secret-listing"));
}

TEST (ProviderEntries, ADefaultWithoutKeyGivesWayToTheHostedServiceAtFirstUse)
{
    useInMemoryCredentials();
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "") + ", " + providerJson ("orvantis-service", "Orvantis AI", "")
                       + "], \"ui\": {\"defaultProviderId\": \"p1\"}}");

    // Loading alone makes the change: no setter or save() is called before the checks.
    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getDefaultProviderId(), "orvantis-service");
    // The new default is written back to the file, so the next start begins with it.
    EXPECT_EQ (readSettingsFile()["ui"]["defaultProviderId"].toString(), "orvantis-service");
    EXPECT_TRUE (logContains ("Default AI provider set to Orvantis AI (previous default has no own key)"));
}

TEST (ProviderEntries, ADefaultWithAStoredKeyStaysAndTheFileIsNotRewritten)
{
    auto keys = useInMemoryCredentials();
    // This key is what separates this case from the one before: with a key in the store, the
    // default counts as usable.
    keys->setKey ("p1", "sk-own-key");
    const auto original = "{\"llmProviders\": [" + providerJson ("p1", "One", "") + ", "
        + providerJson ("orvantis-service", "Orvantis AI", "") + "], \"ui\": {\"defaultProviderId\": \"p1\"}}";
    writeSettingsFile (original);
    // juce::Time counts months from 0, so this is 1 January 2020. An old date exposes a rewrite
    // even if the new text were identical.
    settingsFile().setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));

    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getDefaultProviderId(), "p1");
    EXPECT_EQ (settingsFile().loadFileAsString(), original);
    EXPECT_EQ (settingsFile().getLastModificationTime().getYear(), 2020);
}

TEST (ProviderEntries, TheHostedEntryComesBackInTheNextProcessAfterItWasRemoved)
{
    useInMemoryCredentials();
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "") + "], \"ui\": {\"defaultProviderId\": \"p1\"}}");

    auto* settings = SettingsManager::getInstance();

    // The missing entry is added at the end, so "p1" keeps its index and the hosted service gets
    // index 1.
    const auto providers = settings->getProviders();
    ASSERT_EQ (providers.size(), 2);
    EXPECT_EQ (providers[1].id, "orvantis-service");
    EXPECT_EQ (providers[1].name, "Orvantis AI");
    EXPECT_EQ (providers[1].model, "orvantis-default");
    EXPECT_TRUE (providers[1].endpoint.endsWith ("/v1/chat/completions"));
    // The added entry is saved as well as held in memory.
    EXPECT_EQ (readSettingsFile()["llmProviders"].size(), 2);
}

TEST (ProviderEntries, ALegacyFileWithUiMovesItsKeysIntoBuiltInEntries)
{
    auto keys = useInMemoryCredentials();
    // The empty "openai" key still produces an entry, only without a key. The file has a "ui"
    // group but names no default provider in it.
    writeSettingsFile ("{\"apiKeys\": {\"gemini\": \"sk-legacy-gemini\", \"openai\": \"\", \"llama\": \"sk-legacy-llama\"}, "
                       "\"ui\": {\"windowWidth\": 1000}}");

    auto* settings = SettingsManager::getInstance();
    const auto providers = settings->getProviders();

    ASSERT_EQ (providers.size(), 4);
    // The moved entries come in the order Gemini, OpenAI, Llama, with the hosted service after
    // them.
    EXPECT_EQ (providers[0].name, "Gemini");
    EXPECT_EQ (providers[0].apiKey, "sk-legacy-gemini");
    EXPECT_EQ (providers[1].apiKey, "");
    EXPECT_EQ (providers[2].apiKey, "sk-legacy-llama");
    EXPECT_EQ (providers[3].id, "orvantis-service");
    // The moved entries get generated ids of 32 characters, the length of a juce::Uuid written
    // without dashes, so tests must read the id rather than expect a fixed one.
    EXPECT_EQ (providers[0].id.length(), 32);
    // With a "ui" group present, the first moved entry becomes the default. Here it has its own
    // key, so it is not replaced by the hosted service.
    EXPECT_EQ (settings->getDefaultProviderId(), providers[0].id);

    // The keys are filed under the new ids and no longer under the old provider names.
    EXPECT_EQ (keys->getAllKeys()[providers[0].id], "sk-legacy-gemini");
    EXPECT_EQ (keys->getAllKeys()[providers[2].id], "sk-legacy-llama");

    const auto saved = readSettingsFile();
    // Once moved, the old object is removed, so the next load does not move the keys a second
    // time.
    EXPECT_FALSE (saved.getDynamicObject()->hasProperty ("apiKeys"));
    // Settings that have nothing to do with providers must come through the move unchanged.
    EXPECT_EQ ((int) saved["ui"]["windowWidth"], 1000);
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("sk-legacy"));
}

TEST (ProviderEntries, ALegacyFileWithoutUiMakesTheHostedServiceTheDefault)
{
    useInMemoryCredentials();
    // The same kind of old file but without "ui": even the Gemini entry, which has a key, does not
    // become the default.
    writeSettingsFile ("{\"apiKeys\": {\"gemini\": \"sk-legacy-gemini\"}}");

    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getDefaultProviderId(), "orvantis-service");
    // Three built-in entries are made although the file names just one old key. The hosted service
    // is the fourth.
    EXPECT_EQ (settings->getProviders().size(), 4);
}

TEST (ProviderEntries, TheLegacyLookupReadsTheOldKeyObjectOnly)
{
    useInMemoryCredentials();
    // An empty provider list still counts as the new layout. The old key is a number, which the
    // lookup returns as the text "12".
    writeSettingsFile ("{\"llmProviders\": [], \"apiKeys\": {\"openai\": 12}}");
    auto* settings = SettingsManager::getInstance();

    // Both layouts present: the entries win and the old object is not migrated.
    EXPECT_EQ (settings->getApiKey ("openai"), "12");
    EXPECT_EQ (settings->getApiKey ("gemini"), "");
    // The one entry is the hosted service added on loading. Moving the old keys would have given
    // four.
    EXPECT_EQ (settings->getProviders().size(), 1);
}
