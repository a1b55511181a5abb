/*
 * Stands in for a plug-in host: blocks go to the processor with a fake transport behind it, and
 * the MIDI that comes back is stamped with absolute sample times. run(), runUntilPpq() and
 * reportHostTempo() build on processBlock(), and advance() moves the sample count and the
 * transport on together after a block. renderBlocks() needs no processor. The free functions
 * filter, convert or measure the collected events.
 */
#include "helpers/BlockDriver.h"

#include <cmath>

namespace orvantis::test
{
BlockDriver::BlockDriver (juce::AudioProcessor& processorToDrive, double sampleRate, int samplesPerBlock)
    : processor (processorToDrive),
      rate (sampleRate),
      blockSize (samplesPerBlock)
{
    audio.setSize (std::max (2, processor.getTotalNumOutputChannels()), blockSize);
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

BlockDriver::~BlockDriver()
{
    processor.releaseResources();
    // The transport dies with this driver while the processor lives on, so the pointer to it must
    // not stay behind.
    processor.setPlayHead (nullptr);
}

juce::MidiBuffer BlockDriver::processBlock (const juce::MidiBuffer& input, int numSamples)
{
    const auto length = numSamples < 0 ? blockSize : numSamples;
    // Reuses the allocation where it is large enough and keeps at least one sample, even for a
    // block of length 0. The view `block` below carries the real length.
    audio.setSize (audio.getNumChannels(), std::max (1, length), false, false, true);

    juce::MidiBuffer midi (input);
    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), length);
    // A processor that leaves the buffer untouched shows up as a loudest sample of at least 0.5.
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, length);

    processor.processBlock (block, midi);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        loudestSample = std::max (loudestSample, block.getMagnitude (channel, 0, length));

    advance (length);
    return midi;
}

// There is no fill and no level check here, so getLoudestOutputSample() does not reflect these
// blocks.
void BlockDriver::processBlockInPlace (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    processor.processBlock (block, midi);
    advance (block.getNumSamples());
}

void BlockDriver::advance (int numSamples)
{
    samplesProcessed += numSamples;
    transport.advance (numSamples, rate);
}

std::vector<TimedMidiEvent> BlockDriver::run (int numBlocks)
{
    std::vector<TimedMidiEvent> events;

    for (int i = 0; i < numBlocks; ++i)
    {
        // Taken before the call, because processBlock() moves the count on: with blocks of 512
        // from the start, position 10 in the third block becomes 1034.
        const auto start = samplesProcessed;
        for (const auto metadata : processBlock())
            events.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
    }

    return events;
}

std::vector<TimedMidiEvent> BlockDriver::runUntilPpq (double ppq)
{
    std::vector<TimedMidiEvent> events;

    // The position is checked only between whole blocks, so events shortly after `ppq` can be
    // included. If it is already reached, no block runs.
    while (transport.getPpqPosition() < ppq)
    {
        const auto start = samplesProcessed;
        for (const auto& event : eventsOf (processBlock(), start))
            events.push_back (event);
    }

    return events;
}

std::vector<TimedMidiEvent> BlockDriver::renderBlocks (const std::function<void (juce::MidiBuffer&, int)>& fill, int numBlocks,
                                                       int blockSize)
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
void reportHostTempo (juce::AudioProcessor& processor, double bpm, double sampleRate)
{
    // The driver's destructor releases the processor and clears its play head, so build the test's
    // own driver after this call.
    BlockDriver driver (processor, sampleRate);
    driver.playHead().setPlaying (false);
    driver.playHead().setTempo (bpm);
    driver.processBlock();
}

std::vector<TimedMidiEvent> eventsOf (const juce::MidiBuffer& buffer, juce::int64 offset)
{
    std::vector<TimedMidiEvent> events;
    for (const auto metadata : buffer)
        events.push_back ({ offset + metadata.samplePosition, metadata.getMessage() });
    return events;
}

std::vector<std::pair<juce::int64, int>> noteOnsOf (const std::vector<TimedMidiEvent>& events)
{
    std::vector<std::pair<juce::int64, int>> notes;
    // isNoteOn() is false for velocity 0, so note-ons that act as note-offs are left out.
    for (const auto& event : events)
        if (event.message.isNoteOn())
            notes.emplace_back (event.time, event.message.getNoteNumber());
    return notes;
}

std::vector<int> noteOnPitchesOf (const std::vector<TimedMidiEvent>& events)
{
    std::vector<int> pitches;
    for (const auto& [time, note] : noteOnsOf (events))
        pitches.push_back (note);
    return pitches;
}

juce::int64 samplesFromBarLineToFirstNoteOn (const juce::MidiBuffer& midi, double loopSeconds, double tempo, double sampleRate,
                                             double barLinePpq)
{
    const double beatsPerSecond = tempo / 60.0;
    const auto loopSamples = (juce::int64) (loopSeconds * sampleRate);
    // Folds the bar line into the loop: at 120 bpm, 44100 Hz and a 2 second loop of 4 beats, ppq 6
    // falls on beat 2, which is sample 44100.
    const auto fromSample = (juce::int64) (sampleRate * std::fmod (barLinePpq, loopSeconds * beatsPerSecond) / beatsPerSecond);

    juce::int64 nearest = -1;
    for (const auto metadata : midi)
    {
        if (! metadata.getMessage().isNoteOn() || metadata.samplePosition >= loopSamples)
            continue;

        auto distance = (juce::int64) metadata.samplePosition - fromSample;
        // A note before the line is heard on the next pass: in that loop, sample 0 gives -44100 +
        // 88200 = 44100.
        if (distance < 0)
            distance += loopSamples;
        if (nearest < 0 || distance < nearest)
            nearest = distance;
    }
    return nearest;
}

int countAllNotesOff (const std::vector<TimedMidiEvent>& events)
{
    // Messages on any channel count; all-sound-off (controller 120) does not.
    int count = 0;
    for (const auto& event : events)
        count += event.message.isAllNotesOff() ? 1 : 0;
    return count;
}
} // namespace orvantis::test
