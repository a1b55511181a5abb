#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The boxes and file choosers the settings pages open. Each page holds its own copy, which
    tests replace to answer at once; the defaults are the framework's asynchronous boxes and
    choosers, and every answer arrives later on the message thread. */
struct SettingsDialogs
{
    /** An alert with one "OK" button (bound to Return), drawn with its own theme instance,
        always on top and modal; deleted when dismissed. */
    std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)> alert;

    /** An OK/Cancel question; `answer` gets true for OK only. */
    std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)> confirm;

    /** A file chooser for one file matching `patterns`, opened in or at `start`, for saving or
        for opening; `chosen` gets the file, or an empty file when the user cancelled. */
    std::function<void (const juce::String& title, const juce::File& start, const juce::String& patterns, bool forSaving,
                        std::function<void (const juce::File&)> chosen)>
        chooseFile;

    /** The framework's own boxes and choosers. */
    static SettingsDialogs platformDialogs();
};
