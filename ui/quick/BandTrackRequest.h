#pragma once

#include "core/engines/BandTrackRegeneration.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class OrvantisAudioProcessor;

/** What the Band tab's regeneration of one track needs, copied out of the processor on the
    message thread so that its worker touches nothing shared: the track, the arrangement's
    parameters, and the arrangement's input cut again from the take, with the tempos and rate of
    this moment. */
struct BandTrackRequest
{
    juce::String trackType; ///< the track's name after "Band: " in the generation's type
    juce::var parameters;   ///< a copy of the generation's parameters, "loopDurationSeconds" above 0
    juce::String generationId;
    juce::MidiBuffer input;            ///< the arrangement's input, from the take's loop region
    double inputSeconds = 0.0;         ///< the length of the input file
    AlgorithmMidiFiles::Timing timing; ///< recording tempo, host tempo (the track's) and rate

    /** The request for one generation, or nothing (with the log line that says why) when the
        generation is missing, is not a band track (or is its "Original"), or there is no take. */
    static std::optional<BandTrackRequest> forGeneration (OrvantisAudioProcessor&, const juce::String& generationId);

    /** The text after the first "Band: " (any case), trimmed; empty without the marker. */
    static juce::String trackTypeOf (const juce::String& transformationType);

    /** The run of the band arranger that this request asks for. */
    BandTrackRegeneration::Request toRun() const;
};
