#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** What one block knows of the host's transport: read once at the top of the block. */
struct BlockPosition
{
    bool transportPlaying = false;
    double ppq = 0.0;
    double hostLoopStart = 0.0;
    double hostLoopEnd = 0.0;
    bool hostIsLooping = false;
    bool justStarted = false;
    bool justStopped = false;
    double barPhase = 0.0;
    bool atBarLine = true;
    double tempo = 120.0;
    juce::uint64 sequence = 0;  ///< the block's number, from 1; receivers compare theirs with it
    int numSamples = 0;
};

/** Reads the host's play head once per block and tells the transport's starts and stops apart.

    The host tempo is kept in the atomic the processor shows its panels (only positive, finite
    values are taken; it stays at 120 until the host reports one). The block counter and the
    playing flag are written by the audio thread and may be read from any thread. */
class HostTransportReader
{
public:
    explicit HostTransportReader (std::atomic<double>& hostTempo) noexcept : tempo (hostTempo) {}

    /** Audio thread: the position of the block about to be rendered. */
    BlockPosition read (juce::AudioPlayHead* playHead, int numSamples);

    juce::uint64 getBlockCount() const noexcept { return blockCounter.load(); }
    bool isHostPlaying() const noexcept { return hostIsPlaying.load(); }

private:
    void readPlayHead (juce::AudioPlayHead* playHead, BlockPosition& block);
    void detectStartAndStop (BlockPosition& block) noexcept;

    std::atomic<double>& tempo;
    std::atomic<juce::uint64> blockCounter { 0 };
    std::atomic<bool> hostIsPlaying { false };

    // Audio thread only.
    bool seenFirstBlock = false;
    bool wasPlaying = false;
};
