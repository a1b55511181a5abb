#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The native chooser for one MIDI file to import, and the folder it remembers between imports. */
class MidiFileChooser
{
public:
    MidiFileChooser() = delete;

    /** The folder the last import came from while it still exists, else the user's Music folder
        when it exists, else the home folder. */
    static juce::File lastImportFolder();

    /** Remembers the folder of `file` for the next import and saves the settings. */
    static void rememberImportFolderOf (const juce::File& file);

    /** Opens a chooser titled `title` in `folder` for a .mid or .midi file; `onResult` gets the
        file picked, or an invalid file when the dialog was dismissed. */
    static void launch (const juce::String& title, const juce::File& folder, std::function<void (const juce::File&)> onResult);
};
