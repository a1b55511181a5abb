#pragma once

#include "core/engines/Generation.h"

/** The lengths and the rate that every path reads of one generation (rows, arming, re-arming,
    live clips, Play Selected, export), so that a clip never loops at one length in one place
    and another length elsewhere. Pure functions; any thread. */
class GenerationTiming
{
public:
    GenerationTiming() = delete;

    /** The generation's own rate when usable, else `processorSampleRate` when usable, else 44100. */
    static double effectiveSampleRate (const Generation&, double processorSampleRate = 0.0) noexcept;

    /** One four-beat bar at the generation's effective tempo. */
    static double barSeconds (const Generation&) noexcept;

    /** The time of the clip's last event in seconds; 0 without events. */
    static double lastEventSeconds (const Generation&, double processorSampleRate = 0.0) noexcept;

    /** The clip's last event rounded up to whole bars, at least one bar; stretched to the loop
        end when a stored loop reaches further. */
    static double clipLengthSeconds (const Generation&, double processorSampleRate = 0.0) noexcept;

    /** The loop's length: loop end minus loop start when a loop is set (end after start), else
        the clip length rounded up to whole bars. */
    static double loopLengthSeconds (const Generation&, double processorSampleRate = 0.0) noexcept;

    /** The loop length a generation is armed with when it joins the list: its stored loop end
        minus loop start, 4 s when it has no loop (or an empty one). */
    static double armLoopLengthSeconds (const Generation&) noexcept;

    /** The events of the loop region, moved to start at sample 0 (the whole clip without a
        loop); note-ons at or after the loop end are left out, a note still held there ends at it. */
    static juce::MidiBuffer loopRegionMidi (const Generation&, double processorSampleRate = 0.0);
};
