#include "helpers/BlockDriver.h"

namespace orvantis::test
{
BlockDriver::BlockDriver (juce::AudioProcessor& processorToDrive, double sampleRate, int samplesPerBlock)
    : processor (processorToDrive), rate (sampleRate), blockSize (samplesPerBlock)
{
    audio.setSize (std::max (2, processor.getTotalNumOutputChannels()), blockSize);
    processor.setPlayHead (&transport);
    processor.prepareToPlay (rate, blockSize);
}

BlockDriver::~BlockDriver()
{
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

juce::MidiBuffer BlockDriver::processBlock (const juce::MidiBuffer& input, int numSamples)
{
    const auto length = numSamples < 0 ? blockSize : numSamples;
    audio.setSize (audio.getNumChannels(), std::max (1, length), false, false, true);

    juce::MidiBuffer midi (input);
    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), length);
    processor.processBlock (block, midi);

    samplesProcessed += length;
    transport.advance (length, rate);
    return midi;
}

std::vector<TimedMidiEvent> BlockDriver::run (int numBlocks)
{
    std::vector<TimedMidiEvent> events;

    for (int i = 0; i < numBlocks; ++i)
    {
        const auto start = samplesProcessed;
        for (const auto metadata : processBlock())
            events.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
    }

    return events;
}

std::vector<TimedMidiEvent> BlockDriver::renderBlocks (const std::function<void (juce::MidiBuffer&, int)>& fill,
                                                       int numBlocks, int blockSize)
{
    std::vector<TimedMidiEvent> events;
    juce::MidiBuffer buffer;

    for (int i = 0; i < numBlocks; ++i)
    {
        buffer.clear();
        fill (buffer, blockSize);

        for (const auto metadata : buffer)
            events.push_back ({ (juce::int64) i * blockSize + metadata.samplePosition, metadata.getMessage() });
    }

    return events;
}

std::vector<TimedMidiEvent> filterEvents (const std::vector<TimedMidiEvent>& events,
                                          const std::function<bool (const juce::MidiMessage&)>& matches)
{
    std::vector<TimedMidiEvent> kept;
    for (const auto& e : events)
        if (matches (e.message))
            kept.push_back (e);
    return kept;
}
} // namespace orvantis::test
