#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class OrvantisAudioProcessor;
class PianoRoll;

/** Makes a phrase from outside the recorder (a test phrase, a transcription, a file, a history
    entry, a generation) the master input, in one place, so that every such source leaves the
    processor and the roll agreeing on what the input is.

    The take changes only through the recorder's guarded operation, which excludes the audio
    thread's appending and reading; a running recording is stopped first, so the phrase replaces
    the take instead of joining it. The processor's duration and loop points are then written
    from the roll, so that a saved state and the master playback describe the phrase shown.
    Message thread only. */
class MasterTakeInstaller
{
public:
    MasterTakeInstaller() = delete;

    /** Where an installed phrase ended, in seconds on the roll's timeline. */
    struct Installed
    {
        double lengthSeconds = 0.0;
        double loopStart = 0.0;
        double loopEnd = 0.0;
    };

    /** Installs `midi` (sample times at the processor's current rate; convert first) at `tempo`
        BPM (outside the usable range: 120). `lengthSeconds` of 0 or less lets the roll measure
        the clip; the loop becomes the whole clip. */
    static Installed install (OrvantisAudioProcessor& processor, PianoRoll& roll, const juce::MidiBuffer& midi, double tempo,
                              double lengthSeconds = -1.0);
};
