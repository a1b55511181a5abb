#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The Band tab's six choices in the settings, as chip indexes under "algorithms" / "arranger".
    The file may have been edited by hand, so a value is used only when it is a whole number that
    names a chip. */
class BandChoiceStore
{
public:
    BandChoiceStore() = delete;

    static constexpr const char* algorithmId = "arranger";

    /** The index stored under `key` when it is a whole number from 0 to `numChips` - 1. */
    static std::optional<int> read (const juce::String& key, int numChips);

    /** Stores `index` under `key` in the settings' memory. */
    static void write (const juce::String& key, int index);

    /** Writes the settings file. */
    static void save();
};
