/*
 * Stands in for a host: it feeds the processor blocks, moves a scripted play head and turns the
 * MIDI output into events with absolute sample positions. runBlock() does the work and advances
 * samplesRun and head.ppq; the longer runs repeat it and collect its output.
 */
#include "ProcessorDriver.h"

#include "settings/OVLogger.h"

namespace orvantis::test
{
juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;
    info.setBpm (tempo);
    info.setIsPlaying (playing);
    info.setPpqPosition (ppq);
    info.setIsLooping (looping);
    if (looping)
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
    return info;
}

ProcessorDriver::ProcessorDriver (OrvantisAudioProcessor& p, double sampleRate, int size)
    : processor (p), rate (sampleRate), blockSize (size), audio (2, size)
{
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

ProcessorDriver::~ProcessorDriver()
{
    // The head is a member and dies with the driver, while the processor lives on.
    processor.setPlayHead (nullptr);
}

juce::MidiBuffer ProcessorDriver::runBlock (const juce::MidiBuffer& input, int numSamples)
{
    // A negative count means the usual block size; 0 runs an empty block.
    const int n = numSamples < 0 ? blockSize : numSamples;
    audio.setSize (2, n, false, false, true);
    // A steady 0.5 instead of silence, so loudestSample shows whether input audio gets through.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.5f, n);

    juce::MidiBuffer midi (input);
    processor.processBlock (audio, midi);
    loudestSample = juce::jmax (loudestSample, audio.getMagnitude (0, n));

    // Moved on after processing, so the processor sees the block's start. At 120 BPM and 44100 Hz,
    // 512 samples add 512 / 22050, about 0.023 beats.
    samplesRun += n;
    if (head.playing)
        head.ppq += n / samplesPerBeat();

    return midi;
}

std::vector<SeenEvent> ProcessorDriver::runBlocks (int count)
{
    std::vector<SeenEvent> seen;
    for (int i = 0; i < count; ++i)
    {
        // Read before runBlock() advances it.
        const auto start = samplesRun;
        for (const auto& event : eventsOf (runBlock(), start))
            seen.push_back (event);
    }
    return seen;
}

std::vector<SeenEvent> ProcessorDriver::runUntilPpq (double ppq)
{
    std::vector<SeenEvent> seen;
    // Tested between blocks, so the run can overshoot: from 0 to beat 1 with the default settings
    // takes 44 blocks, 22528 samples instead of 22050.
    while (head.ppq < ppq)
    {
        const auto start = samplesRun;
        for (const auto& event : eventsOf (runBlock(), start))
            seen.push_back (event);
    }
    return seen;
}

void flushLog()
{
    OVLogger::getInstance()->flushQueuedLines();
}

std::vector<std::pair<juce::int64, int>> noteOnsOf (const std::vector<SeenEvent>& events)
{
    std::vector<std::pair<juce::int64, int>> notes;
    for (const auto& event : events)
        if (event.message.isNoteOn())
            notes.emplace_back (event.sample, event.message.getNoteNumber());
    return notes;
}

int countAllNotesOff (const std::vector<SeenEvent>& events)
{
    int count = 0;
    for (const auto& event : events)
        count += event.message.isAllNotesOff() ? 1 : 0;
    return count;
}

std::vector<SeenEvent> eventsOf (const juce::MidiBuffer& buffer, juce::int64 offset)
{
    std::vector<SeenEvent> events;
    for (const auto metadata : buffer)
        events.push_back ({ offset + metadata.samplePosition, metadata.getMessage() });
    return events;
}

juce::MidiBuffer fourQuarterNotes (double tempo, double rate)
{
    juce::MidiBuffer midi;
    // With the defaults a beat is 22050 samples: notes start at 0, 22050, 44100 and 66150, and
    // each ends 11025 later.
    const double beat = rate * 60.0 / tempo;
    const int pitches[] = { 60, 62, 64, 65 };
    for (int i = 0; i < 4; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, pitches[i], (juce::uint8) 100), (int) std::llround (i * beat));
        midi.addEvent (juce::MidiMessage::noteOff (1, pitches[i]), (int) std::llround ((i + 0.5) * beat));
    }
    return midi;
}
} // namespace orvantis::test
