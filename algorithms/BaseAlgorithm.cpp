#include "algorithms/BaseAlgorithm.h"

#include <cerrno>
#include <cstdio>

namespace
{
constexpr int maximumBaseLength = 20;
constexpr int lastClashCounter = 9;
// Each round tries the plain name and "_2" to "_9"; after that many full rounds the folder is
// taken to be unusable rather than crowded.
constexpr int maximumRounds = 64;

bool isNameCharacter (juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

juce::String baseNameOf (const juce::String& inputFileName)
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

/** Up to four hex digits of a fresh 32-bit draw. JUCE's system random is one object shared by
    every thread, so each request thread draws from its own generator. */
juce::String randomPart()
{
    thread_local juce::Random random;
    return juce::String::toHexString ((juce::uint32) random.nextInt()).substring (0, 4);
}

enum class Claim { created, taken, failed };

/** Creates `file` empty only when nothing exists under its name ("x" is C11's exclusive mode),
    so two threads or processes can never both get the same name. */
Claim claim (const juce::File& file)
{
    auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wbx");

    if (handle != nullptr)
    {
        std::fclose (handle);
        return Claim::created;
    }

    return (errno == EEXIST || file.exists()) ? Claim::taken : Claim::failed;
}
} // namespace

juce::File BaseAlgorithm::createOutputFile (const juce::File& outputDir,
                                            const juce::String& inputFileName,
                                            const juce::String& fileTag,
                                            const juce::String& suffix)
{
    const auto base = baseNameOf (inputFileName);
    const auto extension = extensionOf (inputFileName);
    for (int round = 0; round < maximumRounds; ++round)
    {
        auto stem = base + "_" + fileTag;
        if (suffix.isNotEmpty())
            stem << "_" << suffix;
        stem << "_" << juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S") << "_" << randomPart();

        for (int counter = 1; counter <= lastClashCounter; ++counter)
        {
            const auto candidate = outputDir.getChildFile (counter == 1 ? stem + extension
                                                                        : stem + "_" + juce::String (counter) + extension);
            const auto outcome = claim (candidate);

            if (outcome == Claim::created)
                return candidate;

            if (outcome == Claim::failed)
            {
                // The folder cannot be written: hand back the free name, and the caller's own
                // write reports the failure with its reason.
                return candidate;
            }
        }
    }

    // Hundreds of names taken within one second: give up on the time-stamped scheme rather than
    // hand out a name that is in use.
    return outputDir.getNonexistentChildFile (base + "_" + fileTag, extension, false);
}
