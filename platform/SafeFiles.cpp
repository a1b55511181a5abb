#include "platform/SafeFiles.h"

namespace orvantis
{
bool replaceFileContent (const juce::File& file, const void* data, size_t numBytes)
{
    // A user who links the file from elsewhere (a folder of dotfiles) keeps the link.
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;

    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;

        out.flush(); // also asks the system to put the bytes on the disk

        if (! out.getStatus().wasOk())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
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
