// "config.json" as a user may have edited it, loaded at first use and read through every typed
// getter: nothing may crash or be undefined, and the file written back must load again.
#include "FuzzSupport.h"

#include "settings/SettingsManager.h"

namespace
{
juce::File settingsFile;

void readEverything (SettingsManager& settings)
{
    settings.getProviders();
    settings.getDefaultProviderId();
    settings.getApiKey ("gemini");
    settings.getTooltipsEnabled();
    settings.getShowTestControls();
    settings.getReceiverModeEnabled();
    settings.getPostProcessToggles();
    settings.getLastExportFolder ({});
    settings.getLastMidiImportFolder ({});
    settings.getTranscriptionNoteSensitivity();
    settings.getTranscriptionMinDuration();
    settings.getTranscriptionSplitSensitivity();
    settings.getTranscriptionScaleQuantize();
    settings.getTranscriptionNoteRangeMin();
    settings.getTranscriptionNoteRangeMax();
    settings.getTranscriptionNoteRangePreset();
    settings.getMidiHistory();

    // The remembered parameters of every group the file holds.
    juce::StringArray algorithmIds;
    {
        const juce::ScopedLock locked (settings.getLock());
        if (auto* group = settings.getConfigData().getProperty ("algorithms", {}).getDynamicObject())
            for (const auto& property : group->getProperties())
                algorithmIds.add (property.name.toString());
    }

    for (const auto& id : algorithmIds)
    {
        settings.getAlgorithmIntParam (id, "variationCount", 1);
        settings.getAlgorithmFloatParam (id, "density", 0.5f);
        settings.getAlgorithmBoolParam (id, "enabled", false);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = orvantis::fuzz::prepareHome();
    settingsFile = home.getChildFile (".config/orvantis/config.json");
    settingsFile.getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    // Backups of unreadable files would pile up beside it.
    for (const auto& old : settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*"))
        old.deleteFile();

    orvantis::fuzz::writeFile (settingsFile, data, size);
    SettingsManager::discardInstanceForTesting();
    readEverything (*SettingsManager::getInstance());

    // What first use wrote back must be a settings file that loads as it is.
    SettingsManager::discardInstanceForTesting();
    readEverything (*SettingsManager::getInstance());
    return 0;
}
