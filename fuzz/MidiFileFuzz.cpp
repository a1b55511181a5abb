// MIDI file loading as the processor does it for results and dropped files, and the input file
// it writes for a request from what it loaded, at any tempo, rate and loop length a project may
// hold: no overflow in our conversions or in JUCE's writer, nothing malformed let through.
#include "FuzzSupport.h"

#include "algorithms/toolkit/MidiByteRules.h"
#include "core/engines/AlgorithmMidiFiles.h"

#include <cstring>

namespace
{
juce::File inputFile;

double readDouble (orvantis::fuzz::InputReader& in)
{
    const auto bytes = in.block (8);
    double value = 0.0;
    if (bytes.getSize() > 0)
        std::memcpy (&value, bytes.getData(), bytes.getSize());
    return value;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    inputFile = orvantis::fuzz::prepareHome().getChildFile ("input.mid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::InputReader in (data, size);

    AlgorithmMidiFiles::Timing timing;
    timing.recordingTempo = readDouble (in);
    timing.hostTempo = readDouble (in);
    timing.sampleRate = readDouble (in);
    const auto loopSeconds = readDouble (in);

    const auto file = in.rest();
    orvantis::fuzz::writeFile (inputFile, file.getData(), file.getSize());

    const auto loaded = AlgorithmMidiFiles::loadMidiFile (inputFile.getFullPathName(), timing.hostTempo, timing.sampleRate);
    if (! MidiByteRules::allWellFormed (loaded.midi))
        orvantis::fuzz::fail ("a loaded file gave a malformed MIDI message");

    const auto trimmed = AlgorithmMidiFiles::trimMidiBufferToDuration (loaded.midi, (int) (in.size() % 100000));
    const auto written = AlgorithmMidiFiles::buildInputFile (trimmed, loopSeconds, timing);

    juce::MemoryOutputStream bytes;
    written.writeTo (bytes, 1);

    juce::MemoryInputStream back (bytes.getData(), bytes.getDataSize(), false);
    juce::MidiFile reread;
    if (! reread.readFrom (back, false))
        orvantis::fuzz::fail ("a written input file does not read back");

    return 0;
}
