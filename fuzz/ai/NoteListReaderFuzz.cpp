// libFuzzer target: a note list read straight into MIDI.
#include "AiFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::useScratchSettingsFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! orvantis::fuzz::runNoteListReader (data, size))
        std::abort();
    return 0;
}
