/*
 * Gathers the settings, the logs and a machine report in a private staging folder, then zips that
 * folder into the downloads folder. The settings are read first, because the texts blanked in them
 * join the caller's keys in the one striker that every later step uses. Staging is best effort: a
 * log that cannot be read is absent from the archive and the run goes on. A staging folder or
 * archive that cannot be made ends up in the outcome instead. Cancellation is polled between the
 * steps after the settings, and the staging folder is deleted at the end.
 */
#include "ui/settings/DiagnosticArchive.h"

#include "platform/SafeFiles.h"
#include "platform/SafeJson.h"
#include "platform/UserFolders.h"
#include "settings/OVLogger.h"
#include "ui/settings/SecretScrubbing.h"
#include "ui/settings/SecretStriker.h"

namespace
{
constexpr int archiveBufferBytes = 16384;
// Counted in UTF-8 bytes, not in characters.
constexpr int maximumCpuBrandBytes = 64;

// The staging steps drop this result, so one failed write does not stop the archive.
bool writeStaged (const juce::File& file, const void* data, size_t numBytes)
{
    return orvantis::writeTransientFile (file, data, numBytes) == orvantis::TransientWrite::written;
}

bool writeStagedText (const juce::File& file, const juce::String& text)
{
    return writeStaged (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** The settings file with its credentials and the query values of its endpoints blanked; void
    when it is no JSON. The blanked texts go into `secrets`. */
juce::var scrubbedSettings (const juce::File& settingsFile, juce::StringArray& secrets)
{
    juce::MemoryBlock bytes;
    if (! settingsFile.loadFileAsData (bytes))
        return {};

    juce::var document;
    // A document that is only a number or a string is refused as well, since the blanking below
    // works on members. build() reads the void result as settings left out.
    if (orvantis::parseJsonBytes (bytes.getData(), bytes.getSize(), document).failed() || ! document.isObject())
        return {};

    SecretScrubbing::blankSecretMembers (document, &secrets);
    SecretScrubbing::blankEndpointQueries (document, &secrets);
    return document;
}

// The view owns nothing: `block` must outlive it and stay unchanged. The length travels along, so
// zero bytes inside a log do not cut it short.
std::string_view bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// Passing the var by value copies only a reference to its object, so a change made to that object
// here also shows in the caller's document. build() does not use it afterwards.
void stageSettings (juce::var document, const juce::File& staging, const SecretStriker& striker)
{
    // Blanking dealt with the known places; this pass looks for the same texts, and the held keys,
    // wherever else the settings repeat them.
    SecretScrubbing::strikeSecrets (document, striker);
    // Line ends go to LF first and then to CR LF. Replacing LF directly would turn an existing CR
    // LF into CR CR LF.
    writeStagedText (staging.getChildFile ("config.json"),
                     juce::JSON::toString (document, false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n"));
}

void stageLog (const juce::File& logFile, const juce::File& staging, const SecretStriker& striker)
{
    juce::MemoryBlock bytes;
    // A log that does not exist yet is no error; the archive just goes without it.
    if (! logFile.existsAsFile() || ! logFile.loadFileAsData (bytes))
        return;

    const auto redacted = SecretScrubbing::redactKeys (bytesOf (bytes), striker);
    writeStaged (staging.getChildFile ("Orvantis.log"), redacted.data(), redacted.size());
}

/** A host's log as it is, but for the keys this machine holds. */
void stageHostLog (const juce::File& file, const juce::File& staged, const SecretStriker& striker)
{
    // With nothing to strike, the file is copied without being loaded into memory. Otherwise it is
    // read whole, which the size limit in passesHostLogFilter keeps affordable.
    if (striker.isEmpty())
    {
        file.copyFileTo (staged);
        return;
    }

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return;

    const auto struck = striker.strike (bytesOf (bytes));
    writeStaged (staged, struck.data(), struck.size());
}

// Both limits are inclusive: a file of 2097151 bytes passes and one of 2097152 does not.
bool passesHostLogFilter (const juce::File& file, juce::int64 cutOffMs)
{
    return file.getLastModificationTime().toMilliseconds() >= cutOffMs && file.getSize() <= DiagnosticArchive::largestHostLogBytes;
}

void stageHostLogs (const juce::File& home, const juce::File& staging, const SecretStriker& striker)
{
    // Taken once, so all folders are measured against the same moment: a run at noon on Wednesday
    // accepts files changed since noon on Monday.
    const auto cutOff = juce::Time::currentTimeMillis() - DiagnosticArchive::newestHostLogAgeMs;

    for (const auto& host : DiagnosticArchive::hostLogFolders())
    {
        const auto folder = home.getChildFile (host.folder);
        if (! folder.isDirectory())
            continue;

        // Staging is flat, as writeArchive does not look into subfolders, so "engine.log" becomes
        // "Bitwig_engine.log". The prefix keeps equal names of different hosts apart; a host
        // searched with subfolders would also need names that differ between them.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, host.searchSubfolders, host.pattern))
            if (passesHostLogFilter (file, cutOff))
                stageHostLog (file, staging.getChildFile (juce::String (host.prefix) + "_" + file.getFileName()), striker);
    }
}

/** Logs that `folder` could not be made or written, and why; returns the folder. */
juce::File noteUnwritable (const juce::File& folder, const juce::String& reason)
{
    OVLogger::getInstance()->logInfo ("DiagnosticArchive - could not write to " + folder.getFullPathName() + ": " + reason);
    return folder;
}

// Local time to the second, with hyphens where a time has colons. Two runs within one second share
// a name, and the later archive replaces the earlier.
juce::String archiveName()
{
    return "Orvantis_Diagnostic_" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") + ".zip";
}

/** Zips every staged file into `archive` through a temporary file beside it, so a failed run
    never leaves half an archive, and an archive of the same name is replaced only by a whole one. */
bool writeArchive (const juce::File& staging, const juce::File& archive)
{
    // The builder only notes the files here and reads them in writeToStream, so the staging folder
    // must last until then. Passing the bare file name keeps the staging path out of the ZIP.
    juce::ZipFile::Builder builder;
    for (const auto& file : staging.findChildFiles (juce::File::findFiles, false))
        builder.addFile (file, 9, file.getFileName());

    juce::TemporaryFile temporary (archive);
    {
        // The inner braces close the stream before the temporary file takes the archive's name. On
        // an early return, the destructor of `temporary` deletes the partial file.
        juce::FileOutputStream out (temporary.getFile(), archiveBufferBytes);
        if (! out.openedOk())
            return false;

        if (! builder.writeToStream (out, nullptr))
            return false;

        // Bytes still in the buffer could fail as late as the stream's destructor, where nobody
        // would notice; flushing first brings such an error into the status.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

DiagnosticArchive::Places DiagnosticArchive::Places::ofCurrentUser()
{
    // The values follow the member order of Places: home, appData, downloads, temporary. All four
    // have the same type, so a swap would compile.
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory), orvantis::platform::getConfigFolder(),
             orvantis::platform::getDownloadsFolder(), juce::File::getSpecialLocation (juce::File::tempDirectory) };
}

const std::vector<DiagnosticArchive::HostLogFolder>& DiagnosticArchive::hostLogFolders()
{
    // Of the hosts whose logs support asks for, only Bitwig Studio is made for Linux.
    static const std::vector<HostLogFolder> folders { { ".BitwigStudio/log", "*.log", false, "Bitwig" } };
    return folders;
}

juce::String DiagnosticArchive::makeReport (bool settingsLeftOut)
{
    auto cpu = juce::SystemStats::getCpuModel();
    // An ASCII name of 70 characters loses its last 6.
    if ((int) cpu.getNumBytesAsUTF8() > maximumCpuBrandBytes)
        cpu = juce::String::fromUTF8 (cpu.toRawUTF8(), maximumCpuBrandBytes);

    // The memory division drops the remainder, so 15900 MB is reported as 15 GB.
    juce::StringArray lines { "Orvantis Diagnostic Report",
                              "Generated: " + juce::Time::getCurrentTime().toString (true, true, true, false),
                              "",
                              "OS: " + juce::SystemStats::getOperatingSystemName(),
                              "CPU: " + cpu + " (" + juce::String (juce::SystemStats::getNumCpus()) + " cores)",
                              "RAM: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes() / 1024) + " GB",
                              "JUCE: " + juce::SystemStats::getJUCEVersion() };

    if (settingsLeftOut)
        lines.add ("Settings: config.json is not valid JSON and was left out");

    return lines.joinIntoString ("\r\n") + "\r\n";
}

DiagnosticArchive::Outcome DiagnosticArchive::build (const Places& places, const std::function<bool()>& isCancelled,
                                                     const juce::StringArray& heldKeys)
{
    Outcome outcome;
    const auto staging = orvantis::platform::createFreshPrivateFolder (
        places.temporary, "Orvantis_Diag_" + juce::String (juce::Time::currentTimeMillis()) + "_");
    // Nothing has been staged yet, so this return has nothing to delete.
    if (staging == juce::File())
    {
        outcome.unwritableFolder = noteUnwritable (places.temporary, "no private staging folder could be made in it");
        return outcome;
    }

    const auto orvantisFolder = places.appData.getChildFile ("orvantis");
    const auto settingsFile = orvantisFolder.getChildFile ("config.json");

    // Every key held now and every text blanked in the settings is struck from every file.
    auto secrets = heldKeys;
    juce::var document;
    if (settingsFile.existsAsFile())
    {
        document = scrubbedSettings (settingsFile, secrets);
        // Set only when the file exists but gave no document. Without a settings file the document
        // is void too, yet the report does not mention it.
        outcome.settingsLeftOut = document.isVoid();
    }
    const SecretStriker striker (secrets);

    if (! document.isVoid())
        stageSettings (document, staging, striker);

    // An empty `isCancelled` means that the run cannot be cancelled.
    const auto proceed = [&] { return isCancelled == nullptr || ! isCancelled(); };

    if (proceed())
        stageLog (orvantisFolder.getChildFile ("logs").getChildFile ("Orvantis.log"), staging, striker);
    if (proceed())
        stageHostLogs (places.home, staging, striker);
    if (proceed())
    {
        const auto report = makeReport (outcome.settingsLeftOut);
        // The view points into `report`, which is why the text is kept in a named local until the
        // striking is done.
        const auto struck = striker.strike ({ report.toRawUTF8(), report.getNumBytesAsUTF8() });
        writeStaged (staging.getChildFile ("Orvantis_Diagnostic.txt"), struck.data(), struck.size());
    }

    if (proceed())
    {
        // A Linux home need not have its Downloads folder yet.
        const auto folderMade = places.downloads.createDirectory();
        // The path is filled in before the attempt, so it tells nothing about success; `made`
        // does.
        outcome.archive = places.downloads.getChildFile (archiveName());
        outcome.made = folderMade.wasOk() && writeArchive (staging, outcome.archive);

        if (! outcome.made)
            outcome.unwritableFolder = noteUnwritable (places.downloads,
                                                       folderMade.failed() ? folderMade.getErrorMessage()
                                                                           : juce::String ("the archive could not be written in it"));
    }

    outcome.cancelled = ! proceed();
    staging.deleteRecursively();
    return outcome;
}
