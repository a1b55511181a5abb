/*
 * Copies a piano roll's loop, tempo and chords into a plain value, and decides which loops and
 * tempos count as usable.
 */
#include "ui/algorithms/AlgorithmInput.h"

#include "ui/views/PianoRoll.h"

#include <cmath>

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
    // Takes every chord of the lane, also those outside the loop region.
    for (const auto& segment : roll->getModel().getChordSegments())
        input.chords.push_back ({ segment.root, segment.type, segment.startTime, segment.endTime });

    return input;
}

bool AlgorithmInput::hasUsableLoop() const noexcept
{
    const auto length = getLoopLengthSeconds();
    // An infinite length would pass the comparison alone, hence the finite test. Bounds that are
    // equal or crossed fail.
    return hasPianoRoll && std::isfinite (length) && length > 0.0;
}

double AlgorithmInput::chordTempoFor (double rollTempo, double recordingTempo, double hostTempo) noexcept
{
    // The first usable tempo wins: 0, 96 and 120 give 96.
    for (const auto tempo : { rollTempo, recordingTempo, hostTempo })
        if (std::isfinite (tempo) && tempo > 0.0)
            return tempo;

    return 120.0;
}
