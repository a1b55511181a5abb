// libFuzzer target: a language model's answer through the parser, the cleaning stages and the conversion to MIDI.
#include "AiFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::useScratchSettingsFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! orvantis::fuzz::runAnswerParser (data, size))
        std::abort();
    return 0;
}
