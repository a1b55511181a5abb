#pragma once

#include <juce_core/juce_core.h>

/** The longest clip the piano roll takes in: what the engine keeps of a phrase (a saved take's
    45 minutes) and what an algorithm works on (its cap in four-beat bars), whichever is shorter
    at the clip's tempo.

    A clip's length comes from its last event, which a file or a hand-edited history entry can
    put anywhere; beyond this limit the roll would lay out, and a paint walk, bars that nothing
    downstream keeps or accepts. A file that long is refused; a clip from elsewhere is cut to it. */
class ClipLengthLimit
{
public:
    ClipLengthLimit() = delete;

    /** The limit in seconds at `tempo` BPM (a tempo out of range counts as 120). */
    static double longestSeconds (double tempo) noexcept;

    /** True when `seconds` is no finite length within the limit at `tempo`. */
    static bool exceeds (double seconds, double tempo) noexcept;

    /** How long a file lasts as the roll lays it out: its last event (in ticks at
        `ticksPerQuarter`) rounded up to whole four-beat bars, in seconds at `tempo`; 0 for a
        resolution of 0 or less. */
    static double wholeBarsSeconds (double lastEventTick, int ticksPerQuarter, double tempo) noexcept;

    /** True when a file whose last event lies at `lastEventTick` is longer than the limit. */
    static bool fileExceeds (double lastEventTick, int ticksPerQuarter, double tempo) noexcept;

    /** The sentence that tells the user why a file that long was not loaded. */
    static juce::String tooLongProblem (double tempo);
};
