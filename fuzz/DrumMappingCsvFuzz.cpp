// A drum mapping CSV file imported on the settings window's Drums page, as its Import button's
// chooser hands it over: whatever the file, every box shows a note of the drum range, and the
// mapping that was taken exports and reads back as itself.
#include "FuzzSupport.h"

#include "ui/settings/DrumMappingCsv.h"
#include "ui/settings/DrumsTabContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::File importedFile;

struct Rig
{
    juce::ScopedJuceInitialiser_GUI framework;
    DrumsTabContent page;

    Rig()
    {
        page.dialogs.alert = [] (juce::MessageBoxIconType, const juce::String&, const juce::String&) {};
        page.dialogs.chooseFile = [] (const juce::String&, const juce::File&, const juce::String&, bool,
                                      std::function<void (const juce::File&)> chosen) { chosen (importedFile); };
    }
};

Rig* rig = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    importedFile = orvantis::fuzz::prepareHome().getChildFile ("mapping.csv");
    rig = new Rig(); // lives until the process ends, as the window of a host does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::writeFile (importedFile, data, size);

    rig->page.resetToGeneralMidi();
    rig->page.importMapping(); // what the Import button does

    const auto shown = rig->page.getShownMapping();
    for (const auto note : shown)
        if (note < DrumMappingCsv::lowestNote || note > DrumMappingCsv::highestNote)
            orvantis::fuzz::fail ("a box shows a note outside the drum range");

    const auto written = DrumMappingCsv::write (shown);
    const auto readBack = DrumMappingCsv::read ({ written.toRawUTF8(), written.getNumBytesAsUTF8() });
    if (readBack.acceptedLines != DrumMappingCsv::numInstruments)
        orvantis::fuzz::fail ("an exported mapping does not read back whole");
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        if (readBack.notes[(size_t) k] != shown[(size_t) k])
            orvantis::fuzz::fail ("an exported mapping reads back as another");
    return 0;
}
