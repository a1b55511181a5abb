#pragma once

#include "ai/NoteEvent.h"
#include "ai/PostProcessConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Converts between MIDI buffers timed in samples and the JSON note list the language model
    reads and writes: an array of [pitch, startTicks, durationTicks, velocity] at 480 ticks per
    quarter note. A tempo of 0 or less counts as 120 BPM, a sample rate of 0 or less as 44100.
    Static functions, any thread. */
class MidiProcessor
{
public:
    MidiProcessor() = delete;

    /** The buffer's complete notes, in the order in which they end, as a multi-line note list;
        `maxNotes` of 0 or less means no limit. */
    static juce::String midiToJson (const juce::MidiBuffer& buffer, double sampleRate, double tempo, int maxNotes);

    /** A buffer of note-on and note-off pairs on channel 1 from a note list. Notes with a pitch
        outside 0 to 127 or a negative start are left out and velocities limited to 1 to 127, so
        no answer can yield a stray or silent note. Text that is no note list gives an empty
        buffer. */
    static juce::MidiBuffer jsonToMidi (const juce::String& json, double sampleRate, double tempo);

    /** A model's answer read with MidiPostProcessor::jsonToNoteEvents, cleaned by the stages
        `config` switches on, and converted with jsonToMidi; a null config converts the answer
        as it is. */
    static juce::MidiBuffer jsonToMidiWithPostProcess (const juce::String& answer, double sampleRate, double tempo,
                                                       const PostProcessConfig* config);

    /** One line for the log: event counts, sample range and the first eight note-ons. */
    static juce::String describeBuffer (const juce::MidiBuffer& buffer);

    /** Notes in the multi-line layout of the note list (CR LF line ends, "[]" when empty). */
    static juce::String toNoteListText (const std::vector<NoteEvent>& notes);

    /** Most notes a note list is turned into MIDI with; the rest of a longer list is left out. */
    static constexpr int maximumNotes = 4096;
};
