#include "platform/SafeFiles.h"

#if JUCE_LINUX
#include <cstdio>
#include <fcntl.h>
#endif

namespace orvantis
{
namespace
{
enum class Durability
{
    onDisk, ///< the bytes are on the disk before the target is replaced
    written ///< the bytes are in the system's hands, which is all a reader in this session needs
};

/** Puts a transient file's temporary in the place of a target that is only an empty claim on its
    name, without replacing a file: when a rename replaces a file, ext4 starts writing the new one
    out at once (its guard for replace-by-rename without fsync), and removing that file a moment
    later, as every transient file is, then waits for the write behind the disk's other traffic.
    False when the target was not such a claim or someone took the name meanwhile. */
bool moveOverEmptyClaim (const juce::File& temporary, const juce::File& target)
{
#if JUCE_LINUX
    if (! target.existsAsFile() || target.getSize() != 0 || ! target.deleteFile())
        return false;

    return ::renameat2 (AT_FDCWD, temporary.getFullPathName().toRawUTF8(), AT_FDCWD, target.getFullPathName().toRawUTF8(), RENAME_NOREPLACE)
        == 0;
#else
    juce::ignoreUnused (temporary, target);
    return false;
#endif
}

TransientWrite replaceWhole (const juce::File& file, const void* data, size_t numBytes, Durability durability)
{
    // A user who links the file from elsewhere (a folder of dotfiles) keeps the link.
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;

    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return TransientWrite::notOpened;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // Unbuffered, so a short write is reported by write() itself rather than lost in the
        // stream's destructor.
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return TransientWrite::notOpened;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return TransientWrite::notWritten;

        if (durability == Durability::onDisk)
            out.flush(); // asks the system to put the bytes on the disk

        if (! out.getStatus().wasOk())
            return TransientWrite::notWritten;
    }

    if (durability == Durability::written && moveOverEmptyClaim (temporary.getFile(), target))
        return TransientWrite::written;

    return temporary.overwriteTargetFileWithTemporary() ? TransientWrite::written : TransientWrite::notOpened;
}
} // namespace

bool replaceFileContent (const juce::File& file, const void* data, size_t numBytes)
{
    return replaceWhole (file, data, numBytes, Durability::onDisk) == TransientWrite::written;
}

TransientWrite writeTransientFile (const juce::File& target, const void* data, size_t numBytes)
{
    return replaceWhole (target, data, numBytes, Durability::written);
}

bool replaceFileText (const juce::File& target, const juce::String& text)
{
    return replaceFileContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool makeFolder (const juce::File& folder)
{
    // A parent made by someone else between JUCE's test and its mkdir fails that attempt; the
    // next one finds the parent there.
    for (int attempt = 0; attempt < 3 && ! folder.isDirectory(); ++attempt)
        folder.createDirectory();

    return folder.isDirectory();
}
} // namespace orvantis
