#pragma once

#include "ai/PostProcessConfig.h"
#include "settings/PostProcessToggles.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns a language model's answer into the MIDI of one AI generation: the answer is freed of
    the code fence a model likes to wrap it in, checked to be a note list, cleaned by the
    post-processing stages and counted. Static functions without shared state, any thread. */
class AIAnswerReader
{
public:
    AIAnswerReader() = delete;

    /** Most notes an answer may hold; more, or none, and the answer is not used. */
    static constexpr int maximumNotes = 1000;

    /** The answer trimmed, without an opening fence line and a closing fence. An opening fence
        with no line end after it stays (and the answer then reads as no note list). */
    static juce::String stripCodeFence (const juce::String& answer);

    /** What became of one answer. */
    struct Outcome
    {
        bool usable = false;
        juce::MidiBuffer midi; ///< the cleaned notes, sample times at the tempo asked for
        int noteCount = 0;     ///< note-ons with a velocity above 0
        juce::String logLine;  ///< why the answer is not usable (the text the log gets)
    };

    /** Reads `answer` at `sampleRate` and `tempo` with `config`. */
    static Outcome read (const juce::String& answer, double sampleRate, double tempo, const PostProcessConfig& config);

    /** The post-processing of an AI answer: the user's six switches, a sixteenth grid, notes 12
        to 84 in C Major, six voices, notes of a 32nd at least, no trimming; with a take, its key,
        notes 36 to 84 and the loop's length in ticks at `tempo` instead. */
    static PostProcessConfig answerConfig (const PostProcessToggles& toggles, bool haveTake, const juce::String& takeKey, double tempo,
                                           double loopSeconds);

    /** The passthrough test's: as with a take, by the loop region's key. */
    static PostProcessConfig passthroughConfig (const PostProcessToggles& toggles, const juce::String& loopKey, double tempo,
                                                double loopSeconds);

    /** The loop's length in ticks of 480 a quarter note at `tempo`, truncated. */
    static int loopTicks (double tempo, double loopSeconds);

    /** Note-ons with a velocity above 0. */
    static int countNotes (const juce::MidiBuffer& midi);
};
