#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The file that the piano roll hands to the host when its loop region is dragged out.

    Every drag gets a fresh file of its own, created exclusively in a folder that only the
    current user can use, so no other user can plant or swap the file and a file already
    handed to a host (which may still be reading or moving it) is never deleted or rewritten. */
class LoopMidiExport
{
public:
    LoopMidiExport() = delete;

    /** Name of the private folder, under the temporary folder, that holds the dragged files. */
    static constexpr const char* folderName = "orvantis-loops";

    /** The name the first file takes; later ones get a number or a unique suffix. */
    static constexpr const char* fileStem = "orvantis_loop_export";

    /** Writes `loop` (sample times at `sampleRate`) as a format-1 file of 480 ticks per quarter
        note with a tempo track at `tempo` (120 when 0 or less) and the note track. Returns the
        new file, or an invalid file when none could be written. */
    static juce::File writeFreshFile (const juce::MidiBuffer& loop, double sampleRate, double tempo);
};
