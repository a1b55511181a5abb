#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The pieces of BaseAlgorithm::createOutputFile, apart so that each can be tested on its own.
namespace OutputFileName
{
/** The input name before its last ".", cut to 20 characters, then cleaned to A-Z, a-z, 0-9,
    "_" and "-"; "output" when nothing is left. */
juce::String baseOf (const juce::String& inputFileName);

/** The input name from its last "." on; ".mid" when it has none. */
juce::String extensionOf (const juce::String& inputFileName);

/** The first four lower-case hex digits of `value` (fewer when it is below 0x1000). */
juce::String randomPartOf (juce::uint32 value);

/** Tries stem + extension, then stem + "_2" ... "_9" + extension, creating the first free name
    empty and exclusively; when all nine are taken, asks `nextStem` for a new stem and starts
    over. Returns the created file, or a free name when the folder cannot be written. */
juce::File claimUnusedName (const juce::File& outputDir, const std::function<juce::String()>& nextStem, const juce::String& extension);
} // namespace OutputFileName
