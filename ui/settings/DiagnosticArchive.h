#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The diagnostic ZIP for a support request: the plug-in's log with key-like strings struck out,
    its settings file with every credential member blanked, recent log files of the hosts found
    in their usual folders, and a short report on the machine. No window: it runs on a background
    thread and says what became of it. */
class DiagnosticArchive
{
public:
    /** Where the archive looks and writes. */
    struct Places
    {
        juce::File home;      ///< the host log folders are below it
        juce::File appData;   ///< holds "orvantis/logs/Orvantis.log" and "orvantis/config.json"
        juce::File downloads; ///< where the archive goes
        juce::File temporary; ///< where its private staging folder is made

        /** The current user's folders. */
        static Places ofCurrentUser();
    };

    /** A host's log folder below the home folder. */
    struct HostLogFolder
    {
        const char* folder;
        const char* pattern;
        bool searchSubfolders;
        const char* prefix;
    };

    /** The hosts whose logs are gathered, in search order. */
    static const std::vector<HostLogFolder>& hostLogFolders();

    /** How a run ended. */
    struct Outcome
    {
        bool made = false;
        bool cancelled = false;
        juce::File archive;
        bool settingsLeftOut = false; ///< the settings file is there but no valid JSON
        juce::File unwritableFolder;  ///< the folder that could not be made or written, when that is why no archive was made
    };

    /** Builds the archive "Orvantis_Diagnostic_<local time>.zip" in `places.downloads` (made
        when missing), staging its files in a fresh private folder that is gone afterwards.
        `isCancelled` is asked between the steps; a cancelled run leaves nothing behind. A folder
        that cannot be made or written is named in the outcome and in a log line. Each of
        `heldKeys` (the keys the credential store and the settings store hold now,
        SettingsManager::getHeldKeys), whatever its shape, is struck from every file of the
        archive, and so is every text the settings' credential members and endpoint queries held. */
    static Outcome build (const Places& places, const std::function<bool()>& isCancelled, const juce::StringArray& heldKeys = {});

    /** The report's text, CR LF line ends. */
    static juce::String makeReport (bool settingsLeftOut);

    static constexpr juce::int64 newestHostLogAgeMs = 172800000; ///< 48 hours
    static constexpr juce::int64 largestHostLogBytes = 2097151;
};
