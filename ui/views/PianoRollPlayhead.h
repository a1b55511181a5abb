#pragma once

#include <juce_core/juce_core.h>

class OrvantisAudioProcessor;
class PianoRollModel;

/** Where the playback a piano roll follows has got to: the master phrase for the input roll;
    for a generation's roll the generation playing live under its id, else the armed or
    parallel one. */
class PianoRollPlayhead
{
public:
    void setGenerationView (bool isGeneration) noexcept { generationView = isGeneration; }
    bool isGenerationView() const noexcept { return generationView; }

    /** The generation whose live playback is followed; empty for the armed one. */
    void setFollowedGenerationId (const juce::String& id) { generationId = id; }

    /** The followed position (a fraction of the clip), -1 while nothing plays. */
    float getProgress() const noexcept { return progress; }
    void resetProgress() noexcept { progress = -1.0f; }

    /** Reads the processor once; true when the followed position moved or playback stopped. */
    bool follow (const OrvantisAudioProcessor&);

    /** The position to paint, as a fraction of the clip drawn from `model`'s loop start: -1
        for none. Without a processor it is the followed position. */
    float paintProgress (const OrvantisAudioProcessor*, const PianoRollModel&) const;

private:
    juce::String generationId;
    bool generationView = false;
    float progress = -1.0f;
};
