#pragma once

#include "ui/settings/DrumMappingCsv.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The settings window's Drums page: the note each drum instrument of the band arranger's drum
    track plays, kept under "algorithms"/"drumMapping" the moment a box changes, shared as a CSV
    file through Export and Import, and reset to the General MIDI notes. */
class DrumsTabContent : public juce::Component
{
public:
    DrumsTabContent();
    ~DrumsTabContent() override;

    /** Writes every box's note and saves the settings file. */
    void saveToSettings();

    void resetToGeneralMidi();

    /** Opens the save chooser; a chosen file that exists is replaced only after the user agrees. */
    void exportMapping();
    /** Opens the open chooser and takes the chosen file. */
    void importMapping();

    /** What the choosers lead to, once a file is chosen. */
    void exportTo (const juce::File& file);
    void importFrom (const juce::File& file);

    /** The boxes and choosers this page opens (tests answer them). */
    SettingsDialogs dialogs = SettingsDialogs::platformDialogs();

    /** The notes the boxes show, 0 for a box without a selection. */
    DrumMappingCsv::Mapping getShownMapping() const;

    juce::ComboBox& getNoteBox (int instrument) noexcept { return noteBoxes[(size_t) instrument]; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showStoredMapping();
    void writeExportFile (const juce::File& file);

    OrvantisLookAndFeel buttonLook;
    juce::Label titleLabel, descriptionLabel;
    std::array<juce::Label, DrumMappingCsv::numInstruments> instrumentLabels;
    std::array<juce::ComboBox, DrumMappingCsv::numInstruments> noteBoxes;
    juce::TextButton importButton { "Import" }, exportButton { "Export" }, resetButton { "Reset to GM" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrumsTabContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumsTabContent)
};
