// libFuzzer target: a language model's answer through the parser, the cleaning stages and the conversion to MIDI.
#include "AiFuzzEntries.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The converters log; keep their lines out of the user's own log.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvantis-fuzz-home");
    folder.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! orvantis::fuzz::runAnswerParser (data, size))
        std::abort();
    return 0;
}
