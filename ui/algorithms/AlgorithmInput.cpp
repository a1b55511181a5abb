#include "ui/algorithms/AlgorithmInput.h"

#include "ui/views/PianoRoll.h"

AlgorithmInput AlgorithmInput::fromPianoRoll (const PianoRoll* roll)
{
    AlgorithmInput input;
    if (roll == nullptr)
        return input;

    input.hasPianoRoll = true;
    input.loopMidi = roll->getLoopRegionMidiData();
    input.loopStart = roll->getModel().getLoopStart();
    input.loopEnd = roll->getModel().getLoopEnd();
    input.tempo = roll->getModel().getTempo();
    input.sampleRate = roll->getModel().getSampleRate();

    input.chords.reserve (roll->getModel().getChordSegments().size());
    for (const auto& segment : roll->getModel().getChordSegments())
        input.chords.push_back ({ segment.root, segment.type, segment.startTime, segment.endTime });

    return input;
}
