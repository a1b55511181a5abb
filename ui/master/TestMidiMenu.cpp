#include "ui/master/TestMidiMenu.h"

#include "core/PluginProcessor.h"
#include "ui/views/PianoRoll.h"

const std::array<TestMidiMenu::Phrase, TestMidiMenu::numPhrases>& TestMidiMenu::getPhrases()
{
    static const std::array<Phrase, numPhrases> phrases {};
    return phrases;
}

juce::String TestMidiMenu::fileNameForResult (int) { return {}; }
juce::File TestMidiMenu::phraseFolderFor (const juce::String&) { return {}; }
juce::File TestMidiMenu::phraseFolder() { return {}; }

TestMidiMenu::TestMidiMenu (OrvantisAudioProcessor& p, PianoRoll& r) : processor (p), roll (r) {}
TestMidiMenu::~TestMidiMenu() = default;

juce::PopupMenu TestMidiMenu::buildMenu() const { return {}; }
void TestMidiMenu::showMenu (juce::Component&) {}
void TestMidiMenu::handleResult (int) {}

TestMidiMenu::InstalledTake TestMidiMenu::installIntoTake (OrvantisAudioProcessor&, PianoRoll&, const LoadedPhrase&)
{
    return {};
}
