#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvantis::test
{
/** A host transport for tests: playing state, tempo, position in quarter notes and loop points
    are set by the test, and advance() moves the position on by one block the way a host does. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    FakePlayHead();

    juce::Optional<PositionInfo> getPosition() const override;

    void setPlaying (bool shouldPlay);
    void setTempo (double bpm);
    void setPpqPosition (double ppq);
    void setLoop (double startPpq, double endPpq, bool enabled);
    /** Makes getPosition() return nothing, as a host without transport information does. */
    void setHasPosition (bool hasPosition);

    /** Moves on by `numSamples` at `sampleRate` while playing (and wraps in the host loop). */
    void advance (int numSamples, double sampleRate);

    double getPpqPosition() const noexcept { return ppq; }

private:
    bool playing = false;
    bool positionAvailable = true;
    double tempo = 120.0;
    double ppq = 0.0;
    double loopStart = 0.0, loopEnd = 0.0;
    bool looping = false;
    juce::int64 timeInSamples = 0;
};
} // namespace orvantis::test
