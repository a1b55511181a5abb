/*
 * Helpers that let tests handle the settings from both ends: the JSON file on disk, written and
 * parsed directly, and the live document inside the SettingsManager singleton. The two meet only
 * through the store itself, so readSettingsFile shows what has been saved while documentText shows
 * what is held in memory.
 */
#include "SettingsTestSupport.h"

#include "helpers/LogReader.h"
#include "settings/SettingsManager.h"

namespace orvantis::test
{
std::shared_ptr<InMemoryCredentialStore> useInMemoryCredentials()
{
    auto store = std::make_shared<InMemoryCredentialStore>();
    SettingsManager::setCredentialStoreForTesting (store);
    return store;
}

juce::File settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis");
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile ("config.json");
}

void writeSettingsFile (const juce::String& text)
{
    settingsFolder().createDirectory();
    settingsFile().replaceWithText (text);
}

juce::var readSettingsFile()
{
    juce::var parsed;
    if (juce::JSON::parse (settingsFile().loadFileAsString(), parsed).failed())
        return {};
    return parsed;
}

juce::String documentText()
{
    auto* settings = SettingsManager::getInstance();
    // Held until the text is built, so a thread that takes the same lock cannot change the
    // document halfway through.
    const juce::ScopedLock sl (settings->getLock());
    return juce::JSON::toString (settings->getConfigData(), true);
}

int countLogMessages (const juce::String& text)
{
    int count = 0;
    for (const auto& message : logMessages())
        if (message.contains (text))
            ++count;
    return count;
}

juce::String providerJson (const juce::String& id, const juce::String& name, const juce::String& apiKey)
{
    // The arguments are inserted unescaped, so they must hold no quotes or backslashes.
    return "{\"id\": \"" + id + "\", \"name\": \"" + name
        + "\", \"type\": \"openai-compatible\", "
          "\"endpoint\": \"https://example.invalid/v1/chat/completions\", \"model\": \"m\", \"apiKey\": \""
        + apiKey + "\", \"enabled\": true}";
}
} // namespace orvantis::test
