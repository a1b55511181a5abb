#pragma once

#include "ui/master/MasterTakeInstaller.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class OrvantisAudioProcessor;
class PianoRoll;

/** The "Test" button's menu of twelve test phrases, a developer aid: each item loads one MIDI
    file of the folder "<testMidiFolder>/Assets/MIDI" as the master input, as if it had been
    recorded. The setting "testMidiFolder" must be an absolute path; an empty or relative one
    (or a file that is missing) leaves the item disabled.

    The menu reads and checks the file; the panel that owns it decides how the phrase becomes the
    take through three callbacks, called in this order for a chosen, readable phrase:
    `onBeforeInstall` (leave a running recording), `installPhrase` (by default `installIntoTake`),
    `onPhraseInstalled` (refresh the panel). Message thread only. */
class TestMidiMenu
{
public:
    /** One row of the menu: its label, file name and id (the item's result is id + 1). */
    struct Phrase
    {
        const char* label;
        const char* fileName;
        int id;
    };

    static constexpr int numPhrases = 12;

    /** The rows in menu order. */
    static const std::array<Phrase, numPhrases>& getPhrases();

    /** The file name chosen by a menu result (1 to 12), empty for any other value. */
    static juce::String fileNameForResult (int result);

    /** The phrase folder for a "testMidiFolder" value: its "Assets/MIDI", or an invalid File
        when the value is empty or not an absolute path. */
    static juce::File phraseFolderFor (const juce::String& testMidiFolderSetting);

    /** The phrase folder of the current settings. */
    static juce::File phraseFolder();

    /** A phrase read from its file, in samples at the processor's rate and the host tempo. */
    struct LoadedPhrase
    {
        juce::File file;
        juce::MidiBuffer midi;
        double sampleRate = 44100.0;
        double tempo = 120.0;
    };

    /** Where an installed phrase ended: its length and loop in seconds, as the roll shows them. */
    using InstalledTake = MasterTakeInstaller::Installed;

    TestMidiMenu (OrvantisAudioProcessor& processor, PianoRoll& roll);
    ~TestMidiMenu();

    /** The twelve items, each enabled when its file exists in the phrase folder. */
    juce::PopupMenu buildMenu() const;

    /** Shows the menu under `button`; the chosen item is loaded when the menu answers. */
    void showMenu (juce::Component& button);

    /** Loads the phrase of a menu result; 0 or less (dismissed) does nothing. A missing or
        unreadable file is reported through showWarning and changes nothing. */
    void handleResult (int result);

    /** Makes the phrase the take with MasterTakeInstaller (a running recording stopped, the take
        replaced through the recorder's guarded operation at the phrase's tempo, the roll showing
        the whole clip, the processor's duration and loop points the roll's), so a saved state
        plays the phrase that is shown. Logs "loadMidiFileFromPath: events=N loopEnd=X.XXs". */
    static InstalledTake installIntoTake (OrvantisAudioProcessor& processor, PianoRoll& roll, const LoadedPhrase& phrase);

    /** Leaves a running recording's display before the take is replaced. */
    std::function<void()> onBeforeInstall;

    /** Replaces the take with the phrase; installIntoTake unless the owner sets another. */
    std::function<InstalledTake (const LoadedPhrase&)> installPhrase;

    /** Refreshes the owner after the phrase became the input (play button, source line, chords). */
    std::function<void (const LoadedPhrase&, const InstalledTake&)> onPhraseInstalled;

    /** Tells the user a phrase could not be loaded (title, one sentence); an asynchronous warning
        box unless the owner sets another. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

private:
    OrvantisAudioProcessor& processor;
    PianoRoll& roll;
    /** The button the menu was last shown under; warning boxes open over its window. */
    juce::Component::SafePointer<juce::Component> menuButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TestMidiMenu)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestMidiMenu)
};
