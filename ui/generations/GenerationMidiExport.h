#pragma once

#include "core/engines/Generation.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Generations leave the plug-in as standard MIDI files (format 1, 480 ticks per quarter note, a
    tempo track and one note track), written into a folder the user chose or into a private drag
    folder under the temporary folder.

    Names come from generations, which may have come from restored state or an algorithm's
    answer: every name is cleaned to letters, digits, spaces, "-" and "_", given ".mid", and
    checked to land inside the target folder. Files are created exclusively, so an existing file
    is never replaced and two generations of one name both arrive (the second numbered). */
class GenerationMidiExport
{
public:
    GenerationMidiExport() = delete;

    /** What one export or drag wrote. */
    struct Outcome
    {
        juce::Array<juce::File> written;   ///< files written, in generation order
        juce::StringArray failures;        ///< one line per generation that could not be written
        int renamed = 0;                   ///< files that took another name because theirs was taken

        /** The status line that tells the user what happened. */
        juce::String describe (const juce::File& folder) const;
    };

    /** Name prefix of the per-drag folders inside the private drag folder. */
    static constexpr const char* dragFolderPrefix = "orvantis_drag_";
    /** The private folder (mode 0700, under the temporary folder) that holds every drag folder. */
    static constexpr const char* privateFolderName = "orvantis-drags";

    /** The rate a generation's sample times are read at: its own, else the processor's, else 44100. */
    static double rateFor (const Generation&, double processorSampleRate) noexcept;

    /** The file bytes of `midi` (sample times at `sampleRate`) at `tempo` (120 when 0 or less). */
    static juce::MemoryBlock buildFileBytes (const juce::MidiBuffer& midi, double sampleRate, double tempo);

    /** `filename` before its last "." (the whole name when nothing stands before it), every
        character other than a letter, a digit, a space, "-" or "_" replaced by "_", cut to 64
        characters; "track" when empty. */
    static juce::String cleanStem (const juce::String& filename);

    /** Writes each generation's whole clip into `folder` as its cleaned name + ".mid". */
    static Outcome exportToFolder (const juce::Array<Generation>& generations, const juce::File& folder,
                                   double processorSampleRate);

    /** Writes each generation's whole clip into a fresh drag folder as "01_<name>.mid",
        "02_<name>.mid" and so on. */
    static Outcome writeDragFiles (const juce::Array<Generation>& generations, double processorSampleRate);

    /** Writes one buffer (a row's loop region) into a fresh drag folder as its cleaned name + ".mid";
        an invalid file when it could not be written. */
    static juce::File writeSingleDragFile (const juce::MidiBuffer& midi, double sampleRate, double tempo,
                                           const juce::String& filename);

    /** Deletes drag folders older than `maxAgeMs` (hosts copy a dropped file at once). */
    static void removeOldDragFolders (juce::int64 maxAgeMs = 6 * 60 * 60 * 1000);

    /** The private drag folder; an invalid file when none can be had. */
    static juce::File getDragRoot();

    /** Creates a fresh, empty drag folder inside the drag root; an invalid file on failure. */
    static juce::File createDragFolder();

private:
    static bool writeNewFile (const juce::File& folder, const juce::String& stem, const juce::MemoryBlock& bytes,
                              juce::File& written, bool& renamed, juce::String& error);
};
