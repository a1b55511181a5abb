// An armed generation that starts on a bar line plays what lies on that line: exactly once, at
// the line's own sample, wherever the line falls in the host's block.

#include "ReceiverTap.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double samplesPerBeat = rate / 2.0; // 120 BPM
constexpr int barsInLoop = 4;

/** Four bars at 120 BPM, one note on each bar line (pitch 60 + bar), each a beat long. */
juce::MidiBuffer oneNotePerBar()
{
    juce::MidiBuffer midi;
    for (int bar = 0; bar < barsInLoop; ++bar)
    {
        const auto start = (int) (4.0 * bar * samplesPerBeat);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + bar, (juce::uint8) 100), start);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + bar), start + (int) samplesPerBeat);
    }
    return midi;
}

int pitchOnBarLine (double barLinePpq)
{
    return 60 + ((int) std::lround (barLinePpq / 4.0)) % barsInLoop;
}

struct Case
{
    const char* what;
    double barLinePpq;   ///< the first bar line the host reaches: 8 in the loop, 16 its start
    int offsetInBlock;   ///< where that line falls in its block
    bool hostStartsOnIt; ///< the host starts on the line itself (its first block holds it at 0)
};

/** A processor with DAW-Sync on and the four bars armed; the host starts playing where the
    case puts the bar line in its block. Returns the note-ons until two bars past the line, at
    samples from the host's start. */
std::vector<std::pair<juce::int64, int>> notesAfterHostStart (const Case& c, OrvantisAudioProcessor& processor)
{
    BlockDriver driver (processor, rate, blockSize);
    processor.setAutoRecordOnPlay (false);
    processor.setSyncToDawEnabled (true);
    processor.armGenerationForSync (oneNotePerBar(), 120.0, 4.0 * barsInLoop * 60.0 / 120.0, "bars", -1);

    // Blocks while the host is stopped carry the arming across; nothing starts.
    EXPECT_TRUE (noteOnsOf (driver.run (2)).empty());

    const int samplesBeforeLine = c.hostStartsOnIt ? 0 : 40 * blockSize + c.offsetInBlock;
    driver.playHead().setPpqPosition (c.barLinePpq - samplesBeforeLine / samplesPerBeat);
    driver.playHead().setPlaying (true);

    const auto hostStart = driver.getSamplesProcessed();
    std::vector<std::pair<juce::int64, int>> notes;
    for (const auto& [time, pitch] : noteOnsOf (driver.runUntilPpq (c.barLinePpq + 8.0)))
        notes.emplace_back (time - hostStart, pitch);
    return notes;
}
} // namespace

TEST (ArmedStartOnBarLine, TheNoteOnTheLinePlaysOnceOnItsSampleWhereverTheLineFallsInTheBlock)
{
    const Case cases[] = {
        { "mid-loop, line at sample 0", 8.0, 0, false },
        { "mid-loop, line in the middle", 8.0, 256, false },
        { "mid-loop, line on the last sample", 8.0, blockSize - 1, false },
        { "mid-loop, host starts on the line", 8.0, 0, true },
        { "loop start, line at sample 0", 16.0, 0, false },
        { "loop start, line in the middle", 16.0, 256, false },
        { "loop start, line on the last sample", 16.0, blockSize - 1, false },
        { "loop start, host starts on the line", 16.0, 0, true },
    };

    for (const auto& c : cases)
    {
        OrvantisAudioProcessor processor;
        const juce::int64 line = c.hostStartsOnIt ? 0 : 40 * blockSize + c.offsetInBlock;
        const auto bar = (juce::int64) (4.0 * samplesPerBeat);

        std::vector<std::pair<juce::int64, int>> notes;
        for (const auto& note : notesAfterHostStart (c, processor))
            if (note.first < line + 2 * bar)
                notes.push_back (note);

        const int onLine = pitchOnBarLine (c.barLinePpq);
        const int next = pitchOnBarLine (c.barLinePpq + 4.0);

        // Nothing before the line; the line's note on its sample, once; the next bar's on its line.
        EXPECT_EQ (notes.size(), 2u) << c.what;
        if (notes.size() < 2)
            continue;
        EXPECT_EQ (notes[0], (std::pair<juce::int64, int> { line, onLine })) << c.what;
        EXPECT_EQ (notes[1], (std::pair<juce::int64, int> { line + bar, next })) << c.what;
        EXPECT_EQ (processor.getPlayingGenerationId(), "bars") << c.what;
    }
}

namespace
{
/** The first note-on of `pitch` at or after `from`, or -1. */
juce::int64 firstNoteOnOf (const std::vector<TimedMidiEvent>& events, int pitch, juce::int64 from)
{
    for (const auto& event : events)
        if (event.time >= from && event.message.isNoteOn() && event.message.getNoteNumber() == pitch)
            return event.time;
    return -1;
}
} // namespace

TEST (ArmedStartOnBarLine, ARunPlayingHandsOverOnTheLineWithoutPlayingPastIt)
{
    // A one-bar loop plays from the bar line at beat 4; the next generation waits for beat 8, where
    // the first would come round to its downbeat again.
    for (const int offsetInBlock : { 0, 238, blockSize - 1 })
    {
        OrvantisAudioProcessor processor;
        BlockDriver driver (processor, rate, blockSize);
        processor.setAutoRecordOnPlay (false);
        const int samplesToLine = 301 * blockSize + offsetInBlock;
        driver.playHead().setPpqPosition (8.0 - samplesToLine / samplesPerBeat);
        driver.playHead().setPlaying (true);

        processor.armGenerationForSync (oneNotePerBar(), 120.0, 2.0, "first", -1);
        processor.requestArmedStart();
        auto events = driver.run (200);

        juce::MidiBuffer next;
        next.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
        next.addEvent (juce::MidiMessage::noteOff (1, 70), 11025);
        processor.armGenerationForSync (next, 120.0, 2.0, "next", -1);
        processor.requestArmedStart();
        for (auto& event : driver.run (300))
            events.push_back (event);

        const juce::int64 line = samplesToLine;
        EXPECT_EQ (firstNoteOnOf (events, 70, 0), line) << offsetInBlock;
        EXPECT_EQ (firstNoteOnOf (events, 70, line + 1), line + (juce::int64) (4.0 * samplesPerBeat)) << offsetInBlock;
        EXPECT_EQ (firstNoteOnOf (events, 60, line), -1) << "the first run plays nothing from the line on, at " << offsetInBlock;

        // Every note the first run struck is released, by the line at the latest.
        int held = 0;
        juce::int64 lastRelease = -1;
        for (const auto& event : events)
        {
            if (event.message.getNoteNumber() != 60)
                continue;
            if (event.message.isNoteOn())
                ++held;
            else if (event.message.isNoteOff())
            {
                --held;
                lastRelease = event.time;
            }
        }
        EXPECT_EQ (held, 0) << offsetInBlock;
        EXPECT_LE (lastRelease, line) << offsetInBlock;
        EXPECT_EQ (processor.getPlayingGenerationId(), "next") << offsetInBlock;
    }
}

TEST (ArmedStartOnBarLine, AReceiverGetsTheLinesNoteAtTheLinesPlaceInItsBlock)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor, rate, blockSize);
    processor.setAutoRecordOnPlay (false);
    const int offsetInBlock = 300;
    driver.playHead().setPpqPosition (8.0 - (3 * blockSize + offsetInBlock) / samplesPerBeat);
    driver.playHead().setPlaying (true);
    processor.armGenerationForSync (oneNotePerBar(), 120.0, 8.0, "to-receiver", receiver.slot());
    processor.requestArmedStart();

    for (int block = 0; block < 3; ++block)
    {
        driver.processBlock();
        EXPECT_TRUE (receiver.drain().empty()) << "nothing before the line's block";
    }

    driver.processBlock();
    const auto written = receiver.drain();
    ASSERT_EQ (written.size(), 1u);
    EXPECT_TRUE (written[0].isNoteOn());
    EXPECT_EQ (written[0].getNoteNumber(), 62);
    EXPECT_EQ ((int) written[0].getTimeStamp(), offsetInBlock);
}
