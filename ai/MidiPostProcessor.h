#pragma once

#include "ai/NoteEvent.h"
#include "ai/PostProcessConfig.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Reads a language model's answer into notes and cleans them: quantize, pitch clamp, key snap,
    polyphony limit, minimum duration, trim to length, then a validity filter. Static functions
    without shared state. */
class MidiPostProcessor
{
public:
    MidiPostProcessor() = delete;

    /** The notes of an answer, in its order, tolerating a code fence around it, "//" comments
        and white space inside numbers' lists; empty when nothing could be read. Values are read
        as JsonText::toInt does and not range-checked. Never throws, never logs. */
    static std::vector<NoteEvent> jsonToNoteEvents (const juce::String& answer);

    /** The stages `config` switches on, in order, then the validity filter (which removes notes
        of no length, of a pitch outside 0 to 127 or with a negative start). */
    static std::vector<NoteEvent> process (std::vector<NoteEvent> notes, const PostProcessConfig& config);

    /** At most `maxVoices` notes starting on one tick, the lowest kept; the result is sorted by
        start and pitch. A negative `maxVoices` changes nothing. */
    static std::vector<NoteEvent> limitPolyphony (std::vector<NoteEvent> notes, int maxVoices);

    /** The pitch class of a key text's root ("C#", "Db", "f", ...; 0 when unknown). */
    static int keyRoot (const juce::String& key);

    /** True when a key text names a minor key. */
    static bool isMinorKey (const juce::String& key);
};
