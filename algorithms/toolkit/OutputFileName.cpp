#include "algorithms/toolkit/OutputFileName.h"

#include <cerrno>
#include <cstdio>

namespace OutputFileName
{
namespace
{
constexpr int maximumBaseLength = 20;
constexpr int lastClashCounter = 9;
// Each round tries nine names; after this many rounds within one folder the folder is crowded
// beyond any real use, and a plain unused name is handed out instead.
constexpr int maximumRounds = 64;

bool isNameCharacter (juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

enum class Claim { created, taken, failed };

/** Creates `file` empty only when nothing exists under its name ("x" is C11's exclusive mode),
    so two threads or processes can never both get the same name. */
Claim claim (const juce::File& file)
{
    if (auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wbx"))
    {
        std::fclose (handle);
        return Claim::created;
    }

    return (errno == EEXIST || file.exists()) ? Claim::taken : Claim::failed;
}
} // namespace

juce::String baseOf (const juce::String& inputFileName)
{
    auto base = inputFileName.containsChar ('.') ? inputFileName.upToLastOccurrenceOf (".", false, false)
                                                 : inputFileName;
    if (base.length() > maximumBaseLength)
        base = base.substring (0, maximumBaseLength);

    juce::String cleaned;
    for (auto p = base.getCharPointer(); ! p.isEmpty(); ++p)
        if (isNameCharacter (*p))
            cleaned += *p;

    return cleaned.isEmpty() ? juce::String ("output") : cleaned;
}

juce::String extensionOf (const juce::String& inputFileName)
{
    return inputFileName.containsChar ('.') ? inputFileName.fromLastOccurrenceOf (".", true, false)
                                            : juce::String (".mid");
}

juce::String randomPartOf (juce::uint32 value)
{
    return juce::String::toHexString (value).substring (0, 4);
}

juce::File claimUnusedName (const juce::File& outputDir, const std::function<juce::String()>& nextStem, const juce::String& extension)
{
    juce::String stem;

    for (int round = 0; round < maximumRounds; ++round)
    {
        stem = nextStem();

        for (int counter = 1; counter <= lastClashCounter; ++counter)
        {
            const auto candidate = outputDir.getChildFile (counter == 1 ? stem + extension
                                                                        : stem + "_" + juce::String (counter) + extension);
            const auto outcome = claim (candidate);

            // A folder that cannot be written still gets a free name: the caller's own write then
            // reports the failure with its reason.
            if (outcome != Claim::taken)
                return candidate;
        }
    }

    return outputDir.getNonexistentChildFile (stem, extension, false);
}
} // namespace OutputFileName
