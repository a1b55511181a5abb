/*
 * Keeps nine note boxes in step with the stored drum mapping and moves it to and from CSV files.
 * The boxes are the working copy: the constructor fills them from the settings, and saving and
 * exporting read them back. A user's change saves at once through onChange, while import and reset
 * set the boxes silently and then save once. Choosers and questions answer through callbacks that
 * hold a weak reference, so an answer that comes after the page is gone does nothing.
 */
#include "ui/settings/DrumsTabContent.h"

#include "platform/SafeFiles.h"
#include "platform/UserFolders.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

namespace
{
// Loading and saving share this key; under another name the notes already stored would not be
// found.
constexpr const char* mappingGroup = "drumMapping";

/** The stored folder when it still exists, else the Desktop when there is one, else the home. */
juce::File startFolder (const juce::String& stored)
{
    return orvantis::platform::getDialogStartFolder (stored, orvantis::platform::UserFolder::desktop);
}

/** The file's bytes, or nothing for a file too large to be a mapping or one that cannot be read. */
std::string readMappingFile (const juce::File& file)
{
    // The size is checked before anything is loaded. An empty result holds no acceptable line, so
    // importFrom() reports it like a file without mappings.
    if (file.getSize() > DrumMappingCsv::largestFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace

DrumsTabContent::DrumsTabContent()
{
    titleLabel.setText ("Drum Mapping for 'Song' generation", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    addAndMakeVisible (titleLabel);

    descriptionLabel.setText ("Set MIDI notes for each drum instrument. Use Import/Export to share mappings.", juce::dontSendNotification);
    descriptionLabel.setFont (juce::Font (11.0f));
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    addAndMakeVisible (descriptionLabel);

    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
    {
        auto& label = instrumentLabels[(size_t) k];
        label.setText (DrumMappingCsv::instrumentName (k), juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
        addAndMakeVisible (label);

        auto& box = noteBoxes[(size_t) k];
        // The item id is the note number itself, so getSelectedId() needs no translation. A
        // ComboBox reserves id 0 for no selection, which is no conflict as the notes start at 24.
        for (int note = DrumMappingCsv::lowestNote; note <= DrumMappingCsv::highestNote; ++note)
            box.addItem (DrumMappingCsv::noteName (note) + "  (" + juce::String (note) + ")", note);
        box.onChange = [this] { saveToSettings(); };
        addAndMakeVisible (box);
    }

    for (auto* button : { &importButton, &exportButton, &resetButton })
    {
        button->setLookAndFeel (&buttonLook);
        addAndMakeVisible (*button);
    }
    importButton.onClick = [this] { importMapping(); };
    exportButton.onClick = [this] { exportMapping(); };
    resetButton.onClick = [this] { resetToGeneralMidi(); };

    // This has to come after the boxes are filled, because an id without an item would leave a box
    // blank.
    showStoredMapping();
}

DrumsTabContent::~DrumsTabContent()
{
    // The buttons only point at `buttonLook`, so they let go of it before the members are
    // destroyed.
    for (auto* button : { &importButton, &exportButton, &resetButton })
        button->setLookAndFeel (nullptr);
}

void DrumsTabContent::showStoredMapping()
{
    auto* settings = SettingsManager::getInstance();
    const auto defaults = DrumMappingCsv::defaultMapping();

    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
    {
        const auto fallback = defaults[(size_t) k];
        const auto stored = settings->getAlgorithmIntParam (mappingGroup, DrumMappingCsv::instrumentName (k), fallback);
        // A stored 90 has no item and would leave the box empty, so the default is shown instead.
        // The store keeps its 90 until the next save.
        const bool usable = stored >= DrumMappingCsv::lowestNote && stored <= DrumMappingCsv::highestNote;
        // Without a notification, merely showing the stored notes does not trigger a save.
        noteBoxes[(size_t) k].setSelectedId (usable ? stored : fallback, juce::dontSendNotification);
    }
}

DrumMappingCsv::Mapping DrumsTabContent::getShownMapping() const
{
    DrumMappingCsv::Mapping mapping {};
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        mapping[(size_t) k] = noteBoxes[(size_t) k].getSelectedId();
    return mapping;
}

void DrumsTabContent::saveToSettings()
{
    auto* settings = SettingsManager::getInstance();
    // A box without a selection gives 0 and is passed over, so its stored note survives.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        if (const auto note = noteBoxes[(size_t) k].getSelectedId(); note > 0)
            settings->setAlgorithmIntParam (mappingGroup, DrumMappingCsv::instrumentName (k), note);
    settings->save();
}

void DrumsTabContent::resetToGeneralMidi()
{
    const auto defaults = DrumMappingCsv::defaultMapping();
    // Silent changes followed by one save; with notifications, each changed box would write the
    // whole mapping and the file again.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        noteBoxes[(size_t) k].setSelectedId (defaults[(size_t) k], juce::dontSendNotification);
    saveToSettings();
}

void DrumsTabContent::exportMapping()
{
    const auto folder = startFolder (SettingsManager::getInstance()->getLastExportFolder ({}));
    dialogs.chooseFile ("Export Drum Mapping", folder.getChildFile ("Orvantis_DrumMapping.csv"), "*.csv", true,
                        [safe = juce::WeakReference<DrumsTabContent> (this)] (const juce::File& file)
                        {
                            // An empty file means that the chooser was cancelled.
                            if (safe != nullptr && file != juce::File())
                                safe->exportTo (file);
                        });
}

void DrumsTabContent::exportTo (const juce::File& file)
{
    // exists() is true for a folder too, so a folder of that name leads to the question and is
    // then turned down in writeExportFile().
    if (! file.exists())
    {
        writeExportFile (file);
        return;
    }

    // `file` is captured by value because the answer may come after this method has returned.
    dialogs.confirm ("Export Drum Mapping", file.getFileName() + " already exists. Replace it?",
                     [safe = juce::WeakReference<DrumsTabContent> (this), file] (bool replace)
                     {
                         if (replace && safe != nullptr)
                             safe->writeExportFile (file);
                     });
}

void DrumsTabContent::writeExportFile (const juce::File& file)
{
    // The mapping is read from the boxes only now, so a note changed while the question was open
    // is included.
    if (file.isDirectory() || ! orvantis::replaceFileText (file, DrumMappingCsv::write (getShownMapping())))
    {
        dialogs.alert (juce::MessageBoxIconType::WarningIcon, "Export Failed", "Could not write " + file.getFullPathName() + ".");
        return;
    }

    // Reached only after a successful write, so a folder that could not be written is not
    // remembered.
    auto* settings = SettingsManager::getInstance();
    settings->setLastExportFolder (file.getParentDirectory().getFullPathName());
    settings->save();
    OVLogger::getInstance()->logDebug ("DrumMapping: Exported to " + file.getFileName());
}

void DrumsTabContent::importMapping()
{
    // Import starts in the last MIDI import folder and export in the last export folder, so
    // neither moves the other's starting point.
    const auto folder = startFolder (SettingsManager::getInstance()->getLastMidiImportFolder ({}));
    dialogs.chooseFile ("Import Drum Mapping", folder, "*.csv", false,
                        [safe = juce::WeakReference<DrumsTabContent> (this)] (const juce::File& file)
                        {
                            if (safe != nullptr)
                                safe->importFrom (file);
                        });
}

void DrumsTabContent::importFrom (const juce::File& file)
{
    // This also covers a cancelled chooser: its empty file does not exist, and the import ends
    // without a message.
    if (! file.existsAsFile())
        return;

    // The temporary string lives until read() has returned, and the result holds numbers rather
    // than views into it.
    const auto result = DrumMappingCsv::read (readMappingFile (file));

    if (result.acceptedLines == 0)
    {
        OVLogger::getInstance()->logDebug ("DrumMapping: No valid mappings found in " + file.getFileName());
        dialogs.alert (juce::MessageBoxIconType::WarningIcon, "Import Failed", "No valid drum mappings found in file.");
        return;
    }

    // The import merges: a file that names two instruments changes two boxes, and the other seven
    // keep their notes.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        if (const auto& note = result.notes[(size_t) k])
            noteBoxes[(size_t) k].setSelectedId (*note, juce::dontSendNotification);

    saveToSettings();
    auto* settings = SettingsManager::getInstance();
    settings->setLastMidiImportFolder (file.getParentDirectory().getFullPathName());
    // The notes were saved above; this second save is for the folder.
    settings->save();
    OVLogger::getInstance()->logDebug ("DrumMapping: Imported " + juce::String (result.acceptedLines) + " instruments from "
                                       + file.getFileName());
}

void DrumsTabContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

void DrumsTabContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    titleLabel.setBounds (area.removeFromTop (20));
    descriptionLabel.setBounds (area.removeFromTop (16));
    area.removeFromTop (8);

    // Each row takes 34 pixels with its gap, 306 for all nine. With margins, heading and buttons
    // the page needs a height of 418; on a lower one the removed strips shrink, starting with the
    // buttons at the bottom.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
    {
        auto row = area.removeFromTop (32);
        area.removeFromTop (2);
        instrumentLabels[(size_t) k].setBounds (row.removeFromLeft (110));
        row.removeFromLeft (8);
        noteBoxes[(size_t) k].setBounds (row.removeFromTop (26));
    }

    area.removeFromTop (8);
    auto buttons = area.removeFromTop (28);
    importButton.setBounds (buttons.removeFromLeft (70));
    buttons.removeFromLeft (8);
    exportButton.setBounds (buttons.removeFromLeft (70));
    // Taken from the right edge, which sets Reset apart from Import and Export.
    resetButton.setBounds (buttons.removeFromRight (100));
}
