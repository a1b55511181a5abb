/*
 * Reads and writes chip indexes in the shared settings; writing changes memory, and a separate
 * save reaches the file.
 */
#include "ui/quick/BandChoiceStore.h"

#include "settings/SettingsManager.h"

#include <cmath>

std::optional<int> BandChoiceStore::read (const juce::String& key, int numChips)
{
    auto& settings = *SettingsManager::getInstance();
    juce::var value;
    {
        // Held just while the value is copied out; the checks below work on the copy.
        const juce::ScopedLock lock (settings.getLock());
        value = settings.getConfigData().getProperty ("algorithms", {}).getProperty (algorithmId, {}).getProperty (key, {});
    }

    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;

    const auto number = (double) value;
    // These tests precede the cast, because converting NaN or a huge double to int is undefined.
    if (! std::isfinite (number) || number != std::floor (number) || number < 0.0 || number >= numChips)
        return std::nullopt;

    return (int) number;
}

void BandChoiceStore::write (const juce::String& key, int index)
{
    SettingsManager::getInstance()->setAlgorithmIntParam (algorithmId, key, index);
}

void BandChoiceStore::save()
{
    SettingsManager::getInstance()->save();
}
