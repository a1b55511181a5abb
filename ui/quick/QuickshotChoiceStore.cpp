/*
 * Keeps whole-number choices in one named group of the settings that SettingsManager holds, and
 * decides when they are saved. A read passes from storedValue through toInteger, after which an
 * out-of-range number is either dropped or clamped. A write goes through store, which skips
 * unchanged values, repairs an unusable group and restarts a countdown. The running timer is
 * itself the mark of an unsaved change, and flush, reached from the timer or the destructor, ends
 * it with one save.
 */
#include "ui/quick/QuickshotChoiceStore.h"

#include "settings/SettingsManager.h"

#include <cmath>
#include <limits>

namespace
{
// Holds the settings lock for the whole walk down the tree. A missing level yields a void value,
// which toInteger turns into nothing.
juce::var storedValue (const juce::String& key)
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    const auto group = settings.getConfigData().getProperty ("algorithms", {}).getProperty (QuickshotChoiceStore::algorithmId, {});
    // An array also counts as an object to the framework, but holds no named values.
    return group.getDynamicObject() != nullptr ? group.getProperty (key, {}) : juce::var();
}

std::optional<int> fromDouble (double number)
{
    if (! std::isfinite (number))
        return std::nullopt;

    // Clamped before the cast, because converting a double outside int's range is undefined: 2.9
    // gives 2, -2.9 gives -2 and 1e12 gives the highest int.
    const auto truncated = std::trunc (number);
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, truncated);
}
/** A hand edit may have left the group as something other than an object, where no key can be
    set; it is replaced by an empty one (the levels above are created by the setter). */
void replaceBrokenGroup()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    auto& root = settings.getConfigData();
    auto* rootObject = root.getDynamicObject();
    if (rootObject == nullptr)
        return;

    if (! rootObject->hasProperty ("algorithms"))
        return;
    if (root["algorithms"].getDynamicObject() == nullptr)
    {
        rootObject->setProperty ("algorithms", juce::var (new juce::DynamicObject()));
        return;
    }

    auto* algorithms = root["algorithms"].getDynamicObject();
    if (algorithms->hasProperty (QuickshotChoiceStore::algorithmId)
        && algorithms->getProperty (QuickshotChoiceStore::algorithmId).getDynamicObject() == nullptr)
        algorithms->setProperty (QuickshotChoiceStore::algorithmId, juce::var (new juce::DynamicObject()));
}
} // namespace

QuickshotChoiceStore::QuickshotChoiceStore() = default;

QuickshotChoiceStore::~QuickshotChoiceStore()
{
    // The timer dies with the object, so a change still waiting would otherwise not be saved.
    flush();
}

std::optional<int> QuickshotChoiceStore::toInteger (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return fromDouble ((double) value);

    if (value.isString())
    {
        // At most nine digits keep the number inside int's range: " -42 " gives -42, while "4.5",
        // "+5" and "1234567890" give nothing.
        const auto text = value.toString().trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        if (digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789"))
            return text.getIntValue();
    }

    return std::nullopt;
}

std::optional<int> QuickshotChoiceStore::readInRange (const juce::String& key, int minValue, int maxValue) const
{
    const auto value = toInteger (storedValue (key));
    if (value && *value >= minValue && *value <= maxValue)
        return value;
    return std::nullopt;
}

int QuickshotChoiceStore::readClamped (const juce::String& key, int fallback, int minValue, int maxValue) const
{
    // The fallback passes through the same limits. With 0..100, a stored 150 gives 100 here but
    // nothing from readInRange.
    return juce::jlimit (minValue, maxValue, toInteger (storedValue (key)).value_or (fallback));
}

void QuickshotChoiceStore::store (const juce::String& key, int value)
{
    // Only a real int counts as unchanged; the same number held as text or as a double is stored
    // again.
    const auto before = storedValue (key);
    if (before.isInt() && (int) before == value)
        return;

    replaceBrokenGroup();
    SettingsManager::getInstance()->setAlgorithmIntParam (algorithmId, key, value);
    // Starting a running timer again restarts its countdown, so a burst of changes ends in one
    // save.
    if (saving)
        startTimer (saveDelayMs);
}

void QuickshotChoiceStore::flush()
{
    if (! isTimerRunning())
        return;

    // Stopped first because the timer repeats by itself; this makes it fire once per burst.
    stopTimer();
    SettingsManager::getInstance()->save();
}

void QuickshotChoiceStore::timerCallback()
{
    flush();
}
