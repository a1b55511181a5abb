#pragma once

#include <juce_core/juce_core.h>

namespace orvantis
{
/** Writes a file whole: the bytes go into a hidden temporary file in the same folder, which
    replaces the target by a rename only once every byte was written and flushed. A failed
    write leaves the old file as it was. A folder in the target's place is never touched; a
    symbolic link stays and the file it points to is replaced. Returns false when the target was
    not replaced. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);

/** The same with text, as UTF-8 without a byte-order mark. */
bool replaceFileText (const juce::File& target, const juce::String& text);

/** How a transient write ended. */
enum class TransientWrite
{
    written,   ///< the target holds every byte
    notOpened, ///< no file could be made beside the target (a missing folder, a folder in its place)
    notWritten ///< the bytes did not all reach the file (a full disk, a size limit)
};

/** Writes a file that is read back at once and not kept (an algorithm's input, its results, an
    arrangement's intermediate runs) just as whole as replaceFileContent() does, through a hidden
    temporary file in the same folder renamed over the target, but without waiting for the bytes
    to reach the disk: that wait grows with everyone else's disk traffic, and a file that lives
    for milliseconds gains nothing from it. Whatever the outcome, no temporary file is left, and
    the target is replaced only when every byte was written. */
TransientWrite writeTransientFile (const juce::File& target, const void* data, size_t numBytes);

/** Makes the folder with its missing parents. Another process making the same folders at the
    same moment is no failure. Returns true when the folder exists afterwards. */
bool makeFolder (const juce::File& folder);
} // namespace orvantis
