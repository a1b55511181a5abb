/*
 * Plays the host's part with a position that only moves when the test sets it or calls advance().
 * getPosition() packs the current fields into a fresh PositionInfo, so a test calls advance()
 * between blocks to let time pass.
 */
#include "helpers/FakePlayHead.h"

#include <cmath>

namespace orvantis::test
{
FakePlayHead::FakePlayHead() = default;

juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    if (! positionAvailable)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (tempo);
    info.setPpqPosition (ppq);
    info.setTimeInSamples (timeInSamples);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setIsLooping (looping);
    if (looping)
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
    return info;
}

void FakePlayHead::setPlaying (bool shouldPlay)
{
    playing = shouldPlay;
}
void FakePlayHead::setTempo (double bpm)
{
    tempo = bpm;
}
void FakePlayHead::setPpqPosition (double position)
{
    ppq = position;
}
void FakePlayHead::setHasPosition (bool hasPosition)
{
    positionAvailable = hasPosition;
}

void FakePlayHead::setLoop (double startPpq, double endPpq, bool enabled)
{
    loopStart = startPpq;
    loopEnd = endPpq;
    looping = enabled;
}

void FakePlayHead::advance (int numSamples, double sampleRate)
{
    if (! playing)
        return;

    timeInSamples += numSamples;
    // 22050 samples at 44100 Hz and 120 BPM are half a second, so one quarter note.
    ppq += numSamples / sampleRate * tempo / 60.0;

    // The remainder keeps the overshoot, even over several loop lengths: in a loop from 4 to 8,
    // 8.5 becomes 4.5. The sample time isn't wrapped.
    if (looping && loopEnd > loopStart && ppq >= loopEnd)
        ppq = loopStart + std::fmod (ppq - loopStart, loopEnd - loopStart);
}
} // namespace orvantis::test
