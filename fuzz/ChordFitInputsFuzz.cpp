// A MIDI file given to the ChordFit tab as either input, the way a drop or the load buttons hand
// it over: read as the chord reference and as the melody, then the melody mapped onto the
// reference and timed as Generate does. A reference never outlasts the piano roll's longest
// clip, and none of its ticks lies outside it.
#include "FuzzSupport.h"

#include "ui/quick/ChordFitInputs.h"
#include "ui/quick/ChordFitMapping.h"
#include "ui/quick/ChordFitResults.h"
#include "ui/views/ClipLengthLimit.h"

namespace
{
juce::File droppedFile;
constexpr double tempo = 120.0;

void checkReference (const ChordFitInputs::ChordReference& reference)
{
    if (! reference.ok)
        return;

    const auto& data = reference.data;
    if (data.ticksPerQuarter <= 0 || data.ticksPerBar != 4 * data.ticksPerQuarter || reference.ticksPerQuarter <= 0)
        orvantis::fuzz::fail ("a chord reference without a usable resolution");

    if (ClipLengthLimit::fileExceeds (data.totalLengthTicks, data.ticksPerQuarter, tempo) || data.totalLengthTicks < 0)
        orvantis::fuzz::fail ("a chord reference longer than the longest clip");

    for (const auto& chord : data.chords)
        if (chord.startTick < 0 || chord.lengthTicks < 0 || (juce::int64) chord.startTick + chord.lengthTicks > data.totalLengthTicks)
            orvantis::fuzz::fail ("a chord outside its reference");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    droppedFile = orvantis::fuzz::prepareHome().getChildFile ("dropped.mid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::writeFile (droppedFile, data, size);

    const auto reference = ChordFitInputs::readChordFile (droppedFile, tempo);
    checkReference (reference);

    const auto melody = ChordFitInputs::readMelodyFile (droppedFile);
    if (! melody.ok || ! reference.ok)
        return 0;

    for (const auto mode : { ChordFit::MappingMode::nearestNote, ChordFit::MappingMode::rootOnly })
    {
        const auto mapped = ChordFit::applyChordFit (melody.sequence, melody.ticksPerQuarter, reference.data, mode);
        ChordFitResults::makeTiming (mapped, melody.ticksPerQuarter, -1.0, -1.0, 48000.0, tempo, 97.0);
    }
    return 0;
}
