/*
 * Turns generations into .mid files, with exports and drags sharing one path: buildFileBytes
 * renders the MIDI in memory, cleanStem makes the name, and writeNewFile claims an empty file,
 * checks it and fills it. exportToFolder writes into an existing folder, while the two drag
 * writers first get a new one from createDragFolder. In a list, a generation that fails is
 * recorded and the rest are still written. Drag folders stay on disk after the writing, until
 * removeOldDragFolders deletes them by age.
 */
#include "ui/generations/GenerationMidiExport.h"

#include "algorithms/toolkit/OutputFileName.h"
#include "core/engines/GenerationTiming.h"
#include "platform/PrivateFolder.h"
#include "settings/MidiHistoryFiles.h"
#include "settings/OVLogger.h"

#include <cwctype>

namespace
{
// Applies to the cleaned name alone; the number prefix, the time suffix and ".mid" come on top.
constexpr int maxStemLength = 64;

bool isInside (const juce::File& file, const juce::File& folder)
{
    // The parent must be the folder itself, so a file in a subfolder is refused as well.
    return file.getParentDirectory() == folder && file.isAChildOf (folder);
}

bool writeInto (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    // The file was created empty for us just now; truncating makes that certain.
    out.setPosition (0);
    out.truncate();
    out.write (bytes.getData(), bytes.getSize());
    out.flush();
    // Asked after the flush, since buffered bytes may reach the disk, and fail, only then.
    return ! out.getStatus().failed();
}
} // namespace

double GenerationMidiExport::rateFor (const Generation& generation, double processorSampleRate) noexcept
{
    return GenerationTiming::effectiveSampleRate (generation, processorSampleRate);
}

juce::MemoryBlock GenerationMidiExport::buildFileBytes (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    // A zero, negative, NaN or infinite rate or tempo falls back, as none of them can turn sample
    // positions into ticks.
    const auto rate = (sampleRate > 0.0 && std::isfinite (sampleRate)) ? sampleRate : Generation::fallbackSampleRate;
    const auto bpm = (tempo > 0.0 && std::isfinite (tempo)) ? tempo : Generation::fallbackTempo;

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    MidiHistoryFiles::makeFile (midi, rate, bpm).writeTo (out, 1);
    // The flush trims the block to the bytes written; the stream reserves more while it grows, and
    // its destructor may run too late for the returned block.
    out.flush();
    return bytes;
}

juce::String GenerationMidiExport::cleanStem (const juce::String& filename)
{
    auto stem = filename;
    // Testing for more than 0 leaves ".mid" whole, which becomes "_mid", while "a.b.mid" loses
    // only its last part and becomes "a_b".
    const auto lastDot = filename.lastIndexOfChar ('.');
    if (lastDot > 0)
        stem = filename.substring (0, lastDot);

    juce::String cleaned;
    for (auto c : stem)
    {
        // Path separators and dots are replaced too, so "../x.mid" becomes "___x" and cannot lead
        // out of the folder.
        const auto keep = std::iswalnum ((wint_t) c) != 0 || c == ' ' || c == '-' || c == '_';
        cleaned += keep ? c : (juce::juce_wchar) '_';
    }

    cleaned = cleaned.substring (0, maxStemLength);

    // A name of spaces alone would make a hidden-looking or empty file name.
    if (cleaned.trim().isEmpty())
        return "track";

    return cleaned;
}

bool GenerationMidiExport::writeNewFile (const juce::File& folder, const juce::String& stem, const juce::MemoryBlock& bytes,
                                         juce::File& written, bool& renamed, juce::String& error)
{
    int attempt = 0;
    const auto file = OutputFileName::claimUnusedName (folder,
                                                       [&attempt, stem]
                                                       {
                                                           // The counter is already raised when the suffix is
                                                           // built: "bass" is tried first, then "bass_" with
                                                           // the time in milliseconds and 2, then 3.
                                                           return attempt++ == 0 ? stem
                                                                                 : stem + "_" + juce::String (juce::Time::currentTimeMillis())
                                                                                       + juce::String (attempt);
                                                       },
                                                       ".mid");

    if (! isInside (file, folder))
    {
        error = "the name leaves the folder";
        return false;
    }

    // claimUnusedName creates the file empty; anything else is someone else's file.
    if (! file.existsAsFile() || file.getSize() != 0 || file.isSymbolicLink())
    {
        // The file is left in place here, unlike after a failed write, as it may not be the one
        // just created.
        error = "could not create " + file.getFileName();
        return false;
    }

    if (! writeInto (file, bytes))
    {
        file.deleteFile();
        error = "could not write " + file.getFileName();
        return false;
    }

    // A cleaned stem holds no dot, so the name without extension equals the stem unless another
    // name was claimed.
    renamed = file.getFileNameWithoutExtension() != stem;
    written = file;
    return true;
}

juce::String GenerationMidiExport::Outcome::describe (const juce::File& folder) const
{
    juce::String text = juce::String (written.size()) + (written.size() == 1 ? " MIDI file" : " MIDI files")
                        + " written to " + folder.getFullPathName();

    if (renamed > 0)
        text << " (" << renamed << " renamed: the name was taken)";

    // Only the first failure is quoted; the number covers them all.
    if (! failures.isEmpty())
        text << "; " << failures.size() << " failed: " << failures[0];

    return text;
}

GenerationMidiExport::Outcome GenerationMidiExport::exportToFolder (const juce::Array<Generation>& generations,
                                                                    const juce::File& folder, double processorSampleRate)
{
    Outcome outcome;

    // A missing folder gives one failure for the whole export, and this return skips the log loop.
    if (! folder.isDirectory())
    {
        outcome.failures.add ("the folder " + folder.getFullPathName() + " does not exist");
        return outcome;
    }

    for (const auto& generation : generations)
    {
        const auto bytes = buildFileBytes (generation.midi, rateFor (generation, processorSampleRate), generation.generationTempo);
        juce::File file;
        bool renamed = false;
        juce::String error;

        if (writeNewFile (folder, cleanStem (generation.filename), bytes, file, renamed, error))
        {
            outcome.written.add (file);
            outcome.renamed += renamed ? 1 : 0;
        }
        else
        {
            outcome.failures.add (cleanStem (generation.filename) + ": " + error);
        }
    }

    for (const auto& failure : outcome.failures)
        OVLogger::getInstance()->logInfo ("Export Selected failed: " + failure);

    return outcome;
}

juce::File GenerationMidiExport::getDragRoot()
{
    return orvantis::platform::getPrivateTemporaryFolder (privateFolderName);
}

juce::File GenerationMidiExport::createDragFolder()
{
    const auto root = getDragRoot();
    if (root == juce::File())
        return {};

    const auto base = juce::String (dragFolderPrefix) + juce::String (juce::Time::currentTimeMillis());

    // The time stamp can repeat within one millisecond, so up to 100 names are tried: the base,
    // then the base with _1 to _99.
    for (int n = 0; n < 100; ++n)
    {
        const auto folder = root.getChildFile (n == 0 ? base : base + "_" + juce::String (n));
        if (folder.exists())
            continue;

        // createDirectory also succeeds for a folder that already exists, so one that appeared
        // after the exists test is accepted only if it is empty and no link.
        if (folder.createDirectory().wasOk() && folder.isDirectory() && ! folder.isSymbolicLink()
            && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            return folder;
    }

    return {};
}

GenerationMidiExport::Outcome GenerationMidiExport::writeDragFiles (const juce::Array<Generation>& generations,
                                                                    double processorSampleRate)
{
    Outcome outcome;
    const auto folder = createDragFolder();

    if (folder == juce::File())
    {
        outcome.failures.add ("no drag folder could be created");
        OVLogger::getInstance()->logInfo ("Multi-MIDI drag failed: no drag folder could be created");
        return outcome;
    }

    int number = 0;
    for (const auto& generation : generations)
    {
        // Counted before the outcome is known: if the second of three fails, the files are still
        // 01_ and 03_.
        ++number;
        const auto stem = juce::String (number).paddedLeft ('0', 2) + "_" + cleanStem (generation.filename);
        const auto bytes = buildFileBytes (generation.midi, rateFor (generation, processorSampleRate), generation.generationTempo);
        juce::File file;
        bool renamed = false;
        juce::String error;

        if (writeNewFile (folder, stem, bytes, file, renamed, error))
            outcome.written.add (file);
        else
            outcome.failures.add (stem + ": " + error);
    }

    for (const auto& failure : outcome.failures)
        OVLogger::getInstance()->logInfo ("Multi-MIDI drag failed: " + failure);

    return outcome;
}

juce::File GenerationMidiExport::writeSingleDragFile (const juce::MidiBuffer& midi, double sampleRate, double tempo,
                                                      const juce::String& filename)
{
    const auto folder = createDragFolder();
    juce::File file;
    bool renamed = false;
    juce::String error;

    // Without a folder the || skips writeNewFile, so error stays empty and the log line uses its
    // own text.
    if (folder == juce::File()
        || ! writeNewFile (folder, cleanStem (filename), buildFileBytes (midi, sampleRate, tempo), file, renamed, error))
    {
        OVLogger::getInstance()->logInfo ("MIDI drag failed: " + (error.isNotEmpty() ? error : juce::String ("no drag folder")));
        return {};
    }

    return file;
}

void GenerationMidiExport::removeOldDragFolders (juce::int64 maxAgeMs)
{
    const auto root = getDragRoot();
    if (root == juce::File())
        return;

    const auto cutoff = juce::Time::currentTimeMillis() - maxAgeMs;

    for (const auto& entry : juce::RangedDirectoryIterator (root, false, juce::String (dragFolderPrefix) + "*",
                                                            juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        // A link is skipped instead of being followed. The rest are judged by the folder's
        // modification time, with a default age of 21,600,000 ms, six hours.
        if (folder.isSymbolicLink() || folder.getLastModificationTime().toMilliseconds() > cutoff)
            continue;

        // Passing false keeps the deletion from following links inside the folder.
        folder.deleteRecursively (false);
    }
}
