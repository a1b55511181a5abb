/*
 * Supplies the fallback preset names; raising maxPresets needs more entries here, because unfilled
 * array places would be null pointers.
 */
#include "receiver/plugin/ReceiverNamePresets.h"

#include <array>

namespace
{
constexpr std::array<const char*, ReceiverNamePresets::maxPresets> defaultPresetNames {
    "Arp", "Bass", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings", "Synth",
};
} // namespace

juce::StringArray ReceiverNamePresets::defaultNames()
{
    return juce::StringArray (defaultPresetNames.data(), (int) defaultPresetNames.size());
}
