#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class OrvantisAudioProcessor;

/** What the Band tab's regeneration of one track needs, copied out of the processor on the
    message thread so that its worker touches nothing shared. */
struct BandTrackRequest
{
    juce::String trackType; ///< the track's name after "Band: " in the generation's type
    juce::var parameters;   ///< a copy of the generation's parameters
    juce::String generationId;
    juce::MidiBuffer take; ///< a copy of the recorded take

    /** The request for one generation, or nothing (with the log line that says why) when the
        generation is missing, is not a band track (or is its "Original"), or there is no take. */
    static std::optional<BandTrackRequest> forGeneration (OrvantisAudioProcessor&, const juce::String& generationId);

    /** The text after the first "Band: " (any case), trimmed; empty without the marker. */
    static juce::String trackTypeOf (const juce::String& transformationType);
};
