#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class PianoRoll;

/** The master input as a request reads it at one moment: the loop region's MIDI, the loop
    bounds, the roll's tempo and the chords of its chord lane. A plain value; the Pro tab takes
    it from its `inputPianoRoll` with fromPianoRoll(). */
struct AlgorithmInput
{
    /** One chord of the chord lane, in seconds on the roll's timeline. */
    struct Chord
    {
        int root = 0;      ///< pitch class 0 to 11
        juce::String type; ///< the detector's quality name ("Major", "Dom7" ...)
        double startTime = 0.0;
        double endTime = 0.0;
    };

    bool hasPianoRoll = false; ///< false when the panel has no input roll; nothing else is set then
    juce::MidiBuffer loopMidi; ///< PianoRoll::getLoopRegionMidiData()
    double loopStart = 0.0;    ///< seconds on the roll's timeline
    double loopEnd = 0.0;
    double tempo = 120.0;        ///< BPM, the tempo of the chord times
    double sampleRate = 44100.0; ///< rate of loopMidi's sample times
    std::vector<Chord> chords;   ///< the chord lane, in its own order

    double getLoopLengthSeconds() const noexcept { return loopEnd - loopStart; }

    /** True when there is a roll and its loop region has a finite length above 0: the only kind a
        request may carry. */
    bool hasUsableLoop() const noexcept;

    /** What a tab says when it refuses a loop region without length. */
    static constexpr const char* emptyLoopTitle = "Empty Loop Region";
    static constexpr const char* emptyLoopMessage = "The loop region has no length. Set a loop region around your MIDI and try again.";

    /** The tempo a quick tab sends as "chordTempo": the roll's, else the recording's, else the
        host's, else 120. A tempo that is zero, negative or not finite counts as unset. */
    static double chordTempoFor (double rollTempo, double recordingTempo, double hostTempo) noexcept;

    /** Reads `roll`; a null roll gives an input with hasPianoRoll false. */
    static AlgorithmInput fromPianoRoll (const PianoRoll* roll);
};
