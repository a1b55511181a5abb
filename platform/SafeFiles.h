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

/** Makes the folder with its missing parents. Another process making the same folders at the
    same moment is no failure. Returns true when the folder exists afterwards. */
bool makeFolder (const juce::File& folder);
} // namespace orvantis
