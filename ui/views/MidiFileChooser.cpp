/*
 * Opens an asynchronous dialog for one MIDI file and keeps the folder of the last import in the
 * settings, where the next dialog can start. Launching doesn't store the folder, so the caller
 * does that.
 */
#include "ui/views/MidiFileChooser.h"

#include "platform/UserFolders.h"
#include "settings/SettingsManager.h"

juce::File MidiFileChooser::lastImportFolder()
{
    return orvantis::platform::getDialogStartFolder (SettingsManager::getInstance()->getLastMidiImportFolder ({}),
                                                     orvantis::platform::UserFolder::music);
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
    // This returns at once and the answer comes later, so whatever `onResult` captures must still
    // be alive then.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, onResult = std::move (onResult)] (const juce::FileChooser& finished)
                          { onResult (finished.getResult()); });
}
