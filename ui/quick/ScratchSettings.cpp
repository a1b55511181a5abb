/*
 * A read copies the stored value while holding the settings lock, then checks its type and range
 * with the lock released. A missing value gives the fallback silently, an unusable one gives it
 * with a log line. Writes go through the settings manager and are saved straight away.
 */
#include "ui/quick/ScratchSettings.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"

#include <cmath>

namespace
{
/** A copy of the stored value; void when it or a group on its way is missing. */
juce::var storedValue (const juce::String& section, const juce::String& key)
{
    auto* settings = SettingsManager::getInstance();
    // find returns a pointer into the live settings tree, so the lock has to last until the return
    // value has been copied.
    const juce::ScopedLock lock (settings->getLock());
    const auto* value = SettingsTree::find (settings->getConfigData(), { "algorithms", section, key });
    return value != nullptr ? *value : juce::var();
}

bool isWholeNumberIn (const juce::var& value, int lowest, int highest)
{
    if (value.isInt() || value.isInt64())
    {
        // Compared as 64 bits before any narrowing: cast to int first, 4294967297 would become 1
        // and pass a 0 to 1 range.
        const auto n = (juce::int64) value;
        return n >= lowest && n <= highest;
    }
    if (value.isDouble())
    {
        // 3.0 passes as a whole number; 3.5 fails because its floor is 3.
        const auto d = (double) value;
        return std::isfinite (d) && d == std::floor (d) && d >= lowest && d <= highest;
    }
    return false;
}

void logUnusable (const juce::String& section, const juce::String& key, const juce::var& value)
{
    OVLogger::getInstance()->logInfo ("CreateFromScratch: the setting algorithms/" + section + "/" + key + " ("
                                      + juce::JSON::toString (value, true).substring (0, 40) + ") is unusable; using its default");
}
} // namespace

int ScratchSettings::readInt (const juce::String& section, const juce::String& key, int lowest, int highest, int fallback)
{
    const auto value = storedValue (section, key);
    if (value.isVoid())
        return fallback;
    if (isWholeNumberIn (value, lowest, highest))
        return (int) value;

    logUnusable (section, key, value);
    return fallback;
}

bool ScratchSettings::readSwitch (const juce::String& section, const juce::String& key, bool fallback)
{
    const auto value = storedValue (section, key);
    if (value.isVoid())
        return fallback;
    // Tested separately because isWholeNumberIn refuses a bool.
    if (value.isBool())
        return (bool) value;
    if (isWholeNumberIn (value, 0, 1))
        return (int) value == 1;

    logUnusable (section, key, value);
    return fallback;
}

void ScratchSettings::store (const juce::String& section, const juce::String& key, int value)
{
    auto* settings = SettingsManager::getInstance();
    settings->setAlgorithmIntParam (section, key, value);
    settings->save();
}
