#pragma once

#include <juce_core/juce_core.h>

class SettingsManager;

/** Which provider entry the AI tab sends its requests to, decided afresh each time it is asked:
    the default entry when it exists and is switched on, else the first entry that is switched on,
    else none. A switched-off entry is never used, and a default chosen in the settings window
    counts from the next click on.

    The list it reads holds ids, names, types and switches only: the keys stay where they are
    until a client is made for the one entry in use. */
class AIProviderChoice
{
public:
    AIProviderChoice() = delete;

    /** What the choice needs of one provider entry. */
    struct Summary
    {
        juce::String id;
        juce::String name;
        juce::String type;
        bool enabled = false;
    };

    /** The entries of "llmProviders" in stored order, without their keys. */
    static juce::Array<Summary> listProviders (SettingsManager& settings);

    /** The entry to use among `providers`; empty when none is switched on. */
    static juce::String choose (const juce::Array<Summary>& providers, const juce::String& defaultId);

    /** The entry to use now, by the store's entries and default id. */
    static juce::String currentProviderId (SettingsManager& settings);

    /** The entry's name for the generations it makes: its `name`, "AI" when that is empty. */
    static juce::String displayName (SettingsManager& settings, const juce::String& providerId);
};
