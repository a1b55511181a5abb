// A language model's answer through the parser, the six cleaning stages and the conversion to MIDI:
// every note that comes out lies in the configured range and the phrase, and the MIDI is playable.
#include "AiFuzzEntries.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    orvantis::fuzz::keepLogSmall();

    if (! orvantis::fuzz::runAnswerParser (data, size))
        orvantis::fuzz::fail ("an answer gave notes or MIDI that cannot be played");
    return 0;
}
