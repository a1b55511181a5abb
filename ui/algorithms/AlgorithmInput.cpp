#include "ui/algorithms/AlgorithmInput.h"

#include "ui/views/PianoRoll.h"

AlgorithmInput AlgorithmInput::fromPianoRoll (const PianoRoll* roll)
{
    AlgorithmInput input;
    if (roll == nullptr)
        return input;

    input.hasPianoRoll = true;
    input.loopMidi = roll->getLoopRegionMidiData();
    input.loopStart = roll->loopStart;
    input.loopEnd = roll->loopEnd;
    input.tempo = roll->tempo;
    input.sampleRate = roll->sampleRate;

    input.chords.reserve (roll->chordSegments.size());
    for (const auto& segment : roll->chordSegments)
        input.chords.push_back ({ segment.root, segment.type, segment.startTime, segment.endTime });

    return input;
}
