#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvantis
{
/** The outcome of canonicalizeLoopForPlayback(). */
struct LoopCanonicalizeResult
{
    bool success = false;    ///< the buffer is valid
    juce::MidiBuffer midi;   ///< the tiled events, sample times at the target rate from 0
    int loopSamples = 0;     ///< loop length at the target rate
    int windowSamples = 0;   ///< window length at the target rate
    int repeats = 0;         ///< passes of the loop
    int eventsCopied = 0;    ///< events written into midi from the loop
    int boundaryNoteOffs = 0;///< note-offs added at pass boundaries
    juce::String error;      ///< why it failed
};

/** Turns one generation's loop region into a buffer that a looping playback engine plays for a
    whole window: the region's events are cut out, converted from `sourceSampleRate` to
    `targetSampleRate`, ordered so that note-offs come before note-ons at one instant, tiled to
    fill `windowSeconds` (at most `maxRepeats` passes), and closed with a note-off one sample
    before each later pass for every note the loop leaves sounding.

    A pure function: failures are reported only through `success` and `error`.
*/
LoopCanonicalizeResult canonicalizeLoopForPlayback (const juce::MidiBuffer& midi,
                                                    double sourceSampleRate,
                                                    double targetSampleRate,
                                                    double loopStartSeconds,
                                                    double loopEndSeconds,
                                                    double windowSeconds,
                                                    int maxRepeats);
} // namespace orvantis
