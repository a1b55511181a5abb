/*
 * Turns the host's play head into one BlockPosition per audio block: numbers the block, copies
 * what the host reports, finds starts and stops, then derives the bar phase. The play head is read
 * first because the later steps use its playing flag and ppq. Each call also moves the remembered
 * playing flag on, so a second call for the same block would miss a start.
 */
#include "core/processor/HostTransportReader.h"

#include "core/processor/BarGrid.h"
#include "settings/OVLogger.h"

#include <cmath>

BlockPosition HostTransportReader::read (juce::AudioPlayHead* playHead, int numSamples)
{
    BlockPosition block;
    block.numSamples = numSamples;
    // Only this thread writes the counter: a plain increment published with release, not a locked
    // read-modify-write in every block.
    block.sequence = blockCounter.load (std::memory_order_relaxed) + 1;
    blockCounter.store (block.sequence, std::memory_order_release);

    readPlayHead (playHead, block);
    detectStartAndStop (block);

    block.barPhase = BarGrid::phase (block.ppq);
    block.atBarLine = block.barPhase < BarGrid::barLineTolerance;
    // Read back from the atomic, so a block without a usable host tempo still carries the value
    // held there.
    block.tempo = tempo.load();
    return block;
}

void HostTransportReader::readPlayHead (juce::AudioPlayHead* playHead, BlockPosition& block)
{
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    // The block keeps its defaults, stopped at ppq 0, so a transport that was playing until now
    // counts as just stopped.
    if (! position.hasValue())
        return;

    const double reported = position->getBpm().orFallback (0.0);
    if (reported > 0.0 && std::isfinite (reported))
    {
        // Written only when it changed: a host holds its tempo for long stretches.
        const double previous = tempo.load (std::memory_order_relaxed);
        if (reported != previous)
            tempo.store (reported);
        // A move from 120 to 120.005 is stored but not logged.
        if (std::abs (reported - previous) > 0.01 && OVLogger::isDebugEnabled())
            OVLogger::getInstance()->logDebug (LogLineBuilder()
                                               << "PluginProcessor::processBlock host tempo=" << LogLineBuilder::fixed (reported, 2));
    }

    block.transportPlaying = position->getIsPlaying();
    block.ppq = position->getPpqPosition().orFallback (0.0);

    if (const auto loop = position->getLoopPoints())
    {
        block.hostLoopStart = loop->ppqStart;
        block.hostLoopEnd = loop->ppqEnd;
    }

    block.hostIsLooping = position->getIsLooping();
}

void HostTransportReader::detectStartAndStop (BlockPosition& block) noexcept
{
    // The first block of a playing host counts as its start.
    if (! seenFirstBlock)
    {
        seenFirstBlock = true;
        block.justStopped = false;
        block.justStarted = block.transportPlaying;
    }
    else
    {
        block.justStarted = block.transportPlaying && ! wasPlaying;
        block.justStopped = wasPlaying && ! block.transportPlaying;
    }

    // Updated only after the comparisons above, which need the previous block's value.
    wasPlaying = block.transportPlaying;
    hostIsPlaying.store (block.transportPlaying, std::memory_order_release);
}
