#pragma once

#include "core/engines/Generation.h"
#include "ui/views/PianoRoll.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class GenerationsTable;
class GenerationPlaybackController;

/** What a generation row's controls do to the generation list and to the table's handlers:
    store the loop, select for Play Selected, duplicate, regenerate, re-use, delete, favour,
    drag, and the chord lane of the piano roll. The row binds the generation; these work on it by
    id, so that a rebuild in between finds the generation gone rather than a stale pointer.
    Message thread only. */
class GenerationRowActions
{
public:
    GenerationRowActions (GenerationsTable&, GenerationPlaybackController&);

    /** Stores the piano roll's loop on the generation, none when it spans the clip; false when
        the generation is gone. */
    bool storeLoop (const juce::String& generationId, const PianoRollModel&);

    /** The roll's loop covers its whole clip (within a millisecond), which counts as no loop. */
    static bool loopSpansClip (const PianoRollModel&);

    /** Flips the generation's Play Selected mark; its new state, none when it is gone. */
    std::optional<bool> toggleSelected (const juce::String& generationId);

    /** Adds a copy under a new id. Rebuilds the table: the calling row's binding may be gone. */
    void duplicate (const juce::String& generationId);

    /** Asks the table's owner to run the generation's algorithm again. */
    void regenerate (const Generation&);

    /** Hands the generation's MIDI to the input piano roll. */
    void sendToInput (const Generation&);

    /** Stops the generation where it plays and removes it, undoably. */
    void remove (int rowIndex, const juce::String& generationId);

    void toggleFavourite (const juce::String& generationId);

    /** Hands the row's loop region to the table's drag handler. */
    void drag (const Generation&, const juce::MidiBuffer& loopMidi);

    /** Fills the roll's chord lane from its loop region, or clears it when the loop holds no
        chord progression. */
    static void detectChords (PianoRoll&);

private:
    GenerationsTable& table;
    GenerationPlaybackController& playback;
};
