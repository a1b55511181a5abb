#pragma once

#include "core/engines/AlgorithmMidiFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One track of a band arrangement made again: the band arranger runs once more for that track,
    on the input the arrangement was made from and with the arrangement's parameters, and the new
    track is read back.

    A run works on its own copies only and writes into a folder of its own, so it may run on any
    thread, next to other runs (of the same track too), and outlive whoever started it. */
class BandTrackRegeneration
{
public:
    BandTrackRegeneration() = delete;

    /** Keys of an arrangement's parameters that hold the loop region (seconds on the take's
        timeline) its input was cut from. */
    static constexpr const char* loopStartKey = "inputLoopStart";
    static constexpr const char* loopEndKey = "inputLoopEnd";

    /** What one run is given. */
    struct Request
    {
        juce::String trackName;            ///< "Melody", "Chords", "Bass", "Motif" or "Drums"
        juce::var parameters;              ///< the arrangement's, with "loopDurationSeconds" above 0
        juce::MidiBuffer input;            ///< the arrangement's input, from sample 0
        double inputSeconds = 0.0;         ///< the input file's length: its "loopDurationSeconds"
        AlgorithmMidiFiles::Timing timing; ///< how the input is written; the track is read at its host tempo
    };

    /** Why a run gave no track. */
    enum class Failure
    {
        none,
        inputNotWritten,
        arrangerFailed,
        trackUnreadable
    };

    /** What one run gave. */
    struct Outcome
    {
        Failure failure = Failure::none;
        juce::MidiBuffer midi;       ///< the new track, sample times at `sampleRate`
        double tempo = 120.0;        ///< the tempo the track was read at
        double sampleRate = 44100.0; ///< the rate of its sample times

        bool succeeded() const noexcept { return failure == Failure::none; }
    };

    /** The arrangement's input cut from `take` (sample times at `sampleRate`) by the loop region
        its parameters name: notes that start in the region, moved to start at 0 and ended at
        its end at the latest. The whole take when the parameters name no region. */
    static juce::MidiBuffer inputFromTake (const juce::MidiBuffer& take, double sampleRate, const juce::var& parameters);

    /** The length the arrangement's input file had: "loopDurationSeconds" when it is above 0,
        else the named loop region's length, else the input's last event; 0 when none. */
    static double inputSecondsOf (const juce::var& parameters, const juce::MidiBuffer& input, double sampleRate);

    /** A seed from the clock: the milliseconds since the epoch, low 31 bits. */
    static juce::uint64 clockSeed();

    /** Runs the arranger for `request.trackName` with `seed`, in a new folder under the user's
        private temporary folder that is removed afterwards. */
    static Outcome run (const Request& request, juce::uint64 seed);
};
