#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PianoRoll;

/** A piano roll's files: a MIDI file dropped on the roll or chosen with its load button
    replaces the clip (at the host's tempo and rate, its length rounded up to whole bars), a
    file that cannot be read is refused with a reason, and the loop region leaves as a fresh
    MIDI file dragged to the host. It reaches the roll only through its public methods: the
    model, the processor, setMidiData and repainting. Message thread only. */
class PianoRollFileActions
{
public:
    explicit PianoRollFileActions (PianoRoll& roll);

    // The roll's drop target hands these over.
    bool isInterestedInFileDrag (const juce::StringArray& files) const;
    void fileDragEnter (const juce::StringArray& files);
    void fileDragExit();
    void filesDropped (const juce::StringArray& files);

    bool isFileDragOver() const noexcept { return fileDragOver; }
    const juce::String& getDraggedFileName() const noexcept { return draggedFileName; }

    /** The highlight over the whole roll while a MIDI file is dragged over it. */
    void paintDropHighlight (juce::Graphics&) const;

    /** Loads the first readable MIDI file of `files` (full paths); false when none could be used
        (the user has been told why). */
    bool loadFirstReadableMidiFile (const juce::StringArray& files);

    /** Opens the file chooser of the load button. */
    void browseForMidiFile();

    /** Writes the loop region as a fresh MIDI file; an invalid file when the loop is empty or no
        file could be written. */
    juce::File writeLoopFileForDrag() const;

    /** Starts the external drag of the loop region as a file. */
    void startLoopDragOut();

    void setMidiFileLoadedHandler (std::function<void (const juce::MidiBuffer&, const juce::String&)> handler)
    {
        onMidiFileLoaded = std::move (handler);
    }
    void setFileRefusedHandler (std::function<void (const juce::String&, const juce::String&)> handler)
    {
        onFileRefused = std::move (handler);
    }
    void setExternalFileDragHandler (std::function<void (const juce::File&)> handler) { startExternalFileDrag = std::move (handler); }

private:
    void loadMidiFile (const juce::File& file, const juce::MidiBuffer& midi, double fileTempo, double fileRate, double lengthSeconds);
    void refuseFile (const juce::String& fileName, const juce::String& problem);

    PianoRoll& roll;
    bool fileDragOver = false;
    juce::String draggedFileName;

    std::function<void (const juce::MidiBuffer&, const juce::String&)> onMidiFileLoaded;
    std::function<void (const juce::String&, const juce::String&)> onFileRefused;
    std::function<void (const juce::File&)> startExternalFileDrag;

    JUCE_DECLARE_NON_COPYABLE (PianoRollFileActions)
};
