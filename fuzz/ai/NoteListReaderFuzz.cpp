// A note list read straight into MIDI, as an answer is without cleaning: every
// note-on has a pitch and velocity MIDI can carry, its note-off, and a place at or after sample 0.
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

    if (! orvantis::fuzz::runNoteListReader (data, size))
        orvantis::fuzz::fail ("a note list gave MIDI that cannot be played");
    return 0;
}
