// Every track of any MIDI file through the toolkit's converter both ways, as each algorithm
// reads its input: no table is indexed by a byte of 0x80 or more, and what toJuce makes writes.
#include "FuzzSupport.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    juce::MemoryInputStream stream (data, size, false);
    juce::MidiFile file;
    if (! file.readFrom (stream, false))
        return 0;

    const auto timeFormat = (int) (juce::int16) file.getTimeFormat();
    const auto ticksPerQuarter = timeFormat > 0 ? timeFormat : AlgorithmFileIO::fallbackTicksPerQuarter;

    juce::MidiFile output;
    output.setTicksPerQuarterNote (ticksPerQuarter);

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (*file.getTrack (t), ticksPerQuarter);

        for (const auto& note : pattern.notes)
            if (note.pitch < 0 || note.pitch > 127 || note.channel < 0 || note.channel > 15 || note.velocity < 1 || note.velocity > 127)
                orvantis::fuzz::fail ("fromJuce made a note outside the MIDI ranges");

        output.addTrack (MidiAlgorithms::MidiConverter::toJuce (pattern));
    }

    juce::MemoryOutputStream bytes;
    output.writeTo (bytes, 1);
    return 0;
}
