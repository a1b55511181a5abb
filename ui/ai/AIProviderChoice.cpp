/*
 * Reduces the stored provider entries to summaries while holding the settings lock, then picks an
 * id from that snapshot. The picking step works on its arguments alone, and the lookups by
 * settings read a new snapshot on each call.
 */
#include "ui/ai/AIProviderChoice.h"

#include "settings/SettingsManager.h"

juce::Array<AIProviderChoice::Summary> AIProviderChoice::listProviders (SettingsManager& settings)
{
    juce::Array<Summary> providers;
    // A copied juce::var shares its array, so the lock covers the whole loop and not just the
    // read.
    const juce::ScopedLock lock (settings.getLock());
    const auto stored = settings.getConfigData().getProperty ("llmProviders", {});
    if (const auto* entries = stored.getArray())
    {
        for (const auto& entry : *entries)
        {
            // Stored items that are not objects are skipped, so positions here can differ from
            // those in the stored array.
            if (entry.getDynamicObject() == nullptr)
                continue;
            providers.add ({ entry.getProperty ("id", {}).toString(), entry.getProperty ("name", {}).toString(),
                             entry.getProperty ("type", {}).toString(), (bool) entry.getProperty ("enabled", false) });
        }
    }
    return providers;
}

juce::String AIProviderChoice::choose (const juce::Array<Summary>& providers, const juce::String& defaultId)
{
    if (defaultId.isNotEmpty())
        for (const auto& provider : providers)
            if (provider.id == defaultId)
            {
                if (provider.enabled)
                    return provider.id;
                // With default A switched off and B on, the search stops here and the loop below
                // returns B.
                break;
            }

    // An entry without an id is passed over, because an empty result means that none was found.
    for (const auto& provider : providers)
        if (provider.enabled && provider.id.isNotEmpty())
            return provider.id;

    return {};
}

juce::String AIProviderChoice::currentProviderId (SettingsManager& settings)
{
    return choose (listProviders (settings), settings.getDefaultProviderId());
}

juce::String AIProviderChoice::displayName (SettingsManager& settings, const juce::String& providerId)
{
    for (const auto& provider : listProviders (settings))
        if (provider.id == providerId)
            return provider.name.isNotEmpty() ? provider.name : juce::String ("AI");
    return "AI";
}
