#include "ui/views/MidiFileChooser.h"

#include "settings/SettingsManager.h"

juce::File MidiFileChooser::lastImportFolder()
{
    auto folder = juce::File();
    const auto stored = SettingsManager::getInstance()->getLastMidiImportFolder ({});
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored))
        folder = juce::File (stored);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return folder;
}

void MidiFileChooser::rememberImportFolderOf (const juce::File& file)
{
    auto* settings = SettingsManager::getInstance();
    settings->setLastMidiImportFolder (file.getParentDirectory().getFullPathName());
    settings->save();
}

void MidiFileChooser::launch (const juce::String& title, const juce::File& folder, std::function<void (const juce::File&)> onResult)
{
    // The chooser outlives this call: its callback holds it until the dialog has answered.
    auto chooser = std::make_shared<juce::FileChooser> (title, folder, "*.mid;*.midi");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, onResult = std::move (onResult)] (const juce::FileChooser& finished)
                          { onResult (finished.getResult()); });
}
