#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace MidiAlgorithms
{
/** The shared scale table: a read-only std::map from scale name to intervals, built on first use,
    so that it is ready even for other files' static initialisers. */
class ScaleTable
{
public:
    using Map = std::map<juce::String, std::vector<int>>;

    constexpr ScaleTable() = default;

    /** The whole table. */
    const Map& get() const;
    operator const Map&() const { return get(); }

    Map::const_iterator begin() const { return get().begin(); }
    Map::const_iterator end() const { return get().end(); }
    Map::const_iterator find (const juce::String& name) const { return get().find (name); }
    Map::size_type count (const juce::String& name) const { return get().count (name); }
    Map::size_type size() const { return get().size(); }
    /** Throws std::out_of_range for a name that is not a key. */
    const std::vector<int>& at (const juce::String& name) const { return get().at (name); }
};

/** The eight shared scales by name, intervals in semitones above the root, ascending from 0.
    Ordered by text comparison, so walking it visits "Dorian", "Harmonic Minor", "Lydian",
    "Major", "Melodic Minor", "Minor", "Mixolydian", "Phrygian"; readers that score every scale
    break ties by this order. Names are looked up exactly (case-sensitive). */
inline constexpr ScaleTable SCALE_INTERVALS;
} // namespace MidiAlgorithms
