/*
 * Turns a chosen menu row into an installed MIDI phrase. buildMenu reads the folder setting and
 * disables rows without a file; showMenu returns at once and the choice arrives later in
 * handleResult, which works out the file again, loads it at the host tempo and passes it through
 * the owner's callbacks. Both failure checks come before the first callback, so the current take
 * stays as it was. Without an installPhrase callback, installIntoTake does the replacement.
 */
#include "ui/master/TestMidiMenu.h"

#include "ai/MidiProcessor.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"
#include "ui/views/PianoRoll.h"

namespace
{
/** The file prefixes by (result - 1) / 3; results run melody 1-3, chords 4-6, drums 7-9, bass 10-12. */
constexpr const char* resultPrefixes[] = { "melody", "chords", "drums", "bass" };

juce::String readTestMidiFolderSetting()
{
    auto* settings = SettingsManager::getInstance();
    // The lock is held until the string has been copied out, because value points into the shared
    // settings tree.
    const juce::ScopedLock sl (settings->getLock());
    const auto* value = SettingsTree::find (settings->getConfigData(), { "testMidiFolder" });
    return value != nullptr && value->isString() ? value->toString() : juce::String();
}

void showWarningBox (const juce::String& title, const juce::String& message, juce::Component* associated)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", associated);
}
} // namespace

const std::array<TestMidiMenu::Phrase, TestMidiMenu::numPhrases>& TestMidiMenu::getPhrases()
{
    // Rows follow the label order while ids follow the result grouping, so the two differ: the
    // first row, Bass 1, has id 9 and answers 10. The file names here decide which rows are
    // enabled, but fileNameForResult picks the file that is loaded, so both must change together.
    static const std::array<Phrase, numPhrases> phrases { {
        { "Bass 1", "bass1.mid", 9 },
        { "Bass 2", "bass2.mid", 10 },
        { "Bass 3", "bass3.mid", 11 },
        { "Chords 1", "chords1.mid", 3 },
        { "Chords 2", "chords2.mid", 4 },
        { "Chords 3", "chords3.mid", 5 },
        { "Drums 1", "drums1.mid", 6 },
        { "Drums 2", "drums2.mid", 7 },
        { "Drums 3", "drums3.mid", 8 },
        { "Melody 1", "melody1.mid", 0 },
        { "Melody 2", "melody2.mid", 1 },
        { "Melody 3", "melody3.mid", 2 },
    } };
    return phrases;
}

juce::String TestMidiMenu::fileNameForResult (int result)
{
    if (result < 1 || result > numPhrases)
        return {};

    // Result 5 gives index 4: 4 / 3 = 1 picks "chords" and 4 % 3 + 1 = 2 is the number, so the
    // name is chords2.mid.
    return juce::String (resultPrefixes[(result - 1) / 3]) + juce::String ((result - 1) % 3 + 1) + ".mid";
}

juce::File TestMidiMenu::phraseFolderFor (const juce::String& testMidiFolderSetting)
{
    const auto folder = testMidiFolderSetting.trim();

    // A relative path would be read against whatever the host's working folder is.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile ("Assets").getChildFile ("MIDI");
}

juce::File TestMidiMenu::phraseFolder()
{
    return phraseFolderFor (readTestMidiFolderSetting());
}

TestMidiMenu::TestMidiMenu (OrvantisAudioProcessor& p, PianoRoll& r)
    : processor (p), roll (r)
{
}

TestMidiMenu::~TestMidiMenu() = default;

juce::PopupMenu TestMidiMenu::buildMenu() const
{
    const auto folder = phraseFolder();

    juce::PopupMenu menu;
    for (const auto& phrase : getPhrases())
    {
        const auto enabled = folder != juce::File() && folder.getChildFile (phrase.fileName).existsAsFile();
        // Shifted by one because JUCE answers 0 for a dismissed menu, so no item may use it.
        menu.addItem (phrase.id + 1, phrase.label, enabled);
    }

    return menu;
}

void TestMidiMenu::showMenu (juce::Component& button)
{
    menuButton = &button;
    // The answer can come after this object is gone, hence the weak reference.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                               [weakThis = juce::WeakReference<TestMidiMenu> (this)] (int result)
                               {
                                   if (weakThis != nullptr)
                                       weakThis->handleResult (result);
                               });
}

void TestMidiMenu::handleResult (int result)
{
    const auto fileName = fileNameForResult (result);
    if (fileName.isEmpty())
        return;

    auto warn = [this] (const juce::String& title, const juce::String& message)
    {
        if (showWarning)
            showWarning (title, message);
        else
            showWarningBox (title, message, menuButton.getComponent());
    };

    const auto folder = phraseFolder();
    const auto file = folder == juce::File() ? juce::File() : folder.getChildFile (fileName);

    // Checked again here, since the file or the setting may have changed while the menu was open,
    // and this method can also be called without the menu.
    if (! file.existsAsFile())
    {
        const auto shownPath = file == juce::File() ? "Assets/MIDI/" + fileName : file.getFullPathName();
        warn ("File Not Found", "Could not find MIDI file: " + shownPath);
        return;
    }

    LoadedPhrase phrase;
    phrase.file = file;
    // One tempo value serves both the file loading and the take, so the two cannot disagree if the
    // host changes tempo in between.
    phrase.tempo = processor.getUsableHostTempo();
    phrase.sampleRate = processor.getUsableSampleRate();
    phrase.midi = processor.loadMidiFileToBuffer (file.getFullPathName(), phrase.tempo);

    // An empty buffer counts as a failed read, so a file that yields no events is reported too.
    if (phrase.midi.isEmpty())
    {
        warn ("Load Error", "Failed to read MIDI file: " + file.getFullPathName());
        return;
    }

    if (onBeforeInstall)
        onBeforeInstall();

    const auto installed = installPhrase ? installPhrase (phrase) : installIntoTake (processor, roll, phrase);

    if (onPhraseInstalled)
        onPhraseInstalled (phrase, installed);
}

TestMidiMenu::InstalledTake TestMidiMenu::installIntoTake (OrvantisAudioProcessor& processor, PianoRoll& roll,
                                                           const LoadedPhrase& phrase)
{
    const auto installed = MasterTakeInstaller::install (processor, roll, phrase.midi, phrase.tempo);

    auto* logger = OVLogger::getInstance();
    logger->logInfo ("loadMidiFileFromPath: events=" + juce::String (phrase.midi.getNumEvents())
                     + " loopEnd=" + juce::String (roll.getModel().getLoopEnd(), 2) + "s");
    logger->logDebug ("LeftPanel loaded MIDI summary: " + MidiProcessor::describeBuffer (phrase.midi));

    return installed;
}
