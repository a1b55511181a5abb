/*
 * Copies only events positioned from 0 to numSamples - 1, adding them to what the destination
 * already holds.
 */
#include "core/processor/BlockEvents.h"

void BlockEvents::addInsideBlock (juce::MidiBuffer& destination, const juce::MidiBuffer& source, int numSamples)
{
    for (const auto metadata : source)
        if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}
