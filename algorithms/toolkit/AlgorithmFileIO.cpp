/*
 * Turns a MIDI file into tracks on a workable tick grid and puts finished tracks back on disk.
 * read() opens the file and hands its bytes to parse(), directly or through the thread's active
 * cache; parse() repairs the resolution first and then checks the length, since the span limit is
 * counted in the repaired ticks. Failures travel as text inside the returned value. makeOutput()
 * carries the input's resolution into a new file, which write() renders in memory before it
 * touches the target.
 */
#include "algorithms/toolkit/AlgorithmFileIO.h"

#include "algorithms/toolkit/AlgorithmInputCache.h"
#include "platform/SafeFiles.h"

namespace
{
/** The tracks of `source` with every time stamp multiplied by `factor`. */
juce::MidiFile rescaled (const juce::MidiFile& source, double factor)
{
    // Only the tracks are carried over, not the time format, so the caller has to set the
    // resolution on the returned file.
    juce::MidiFile result;

    for (int i = 0; i < source.getNumTracks(); ++i)
    {
        juce::MidiMessageSequence track;

        if (const auto* original = source.getTrack (i))
            for (const auto* holder : *original)
                track.addEvent (holder->message.withTimeStamp (holder->message.getTimeStamp() * factor));

        result.addTrack (track);
    }

    return result;
}

/** The time of the latest event of any track, in ticks. */
double latestEventTick (const juce::MidiFile& midi)
{
    double latest = 0.0;

    for (int i = 0; i < midi.getNumTracks(); ++i)
        if (const auto* track = midi.getTrack (i))
            for (const auto* holder : *track)
                latest = juce::jmax (latest, holder->message.getTimeStamp());

    return latest;
}

/** createOutputFile leaves an empty file behind as its claim on the name; when nothing could be
    written into it, it is only litter. */
void removeEmptyClaim (const juce::File& target)
{
    if (target.existsAsFile() && target.getSize() == 0)
        target.deleteFile();
}
} // namespace

AlgorithmFileIO::Input AlgorithmFileIO::read (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        Input input;
        input.error = "Failed to open source file";
        return input;
    }

    auto* cache = AlgorithmInputCache::active();

    if (cache == nullptr)
        return parse (stream);

    // The bytes juce::MidiFile::readFrom would take from the stream, so that parsing them gives
    // what parsing the stream gives.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, largestFileBytes);

    return cache->inputFor (bytes,
                            [&bytes]
                            {
                                // The stream refers to `bytes` without copying them; that holds
                                // because inputFor() runs this function before it returns, or not
                                // at all.
                                juce::MemoryInputStream in (bytes, false);
                                return parse (in);
                            });
}

AlgorithmFileIO::Input AlgorithmFileIO::parse (juce::InputStream& stream)
{
    Input input;

    if (! input.midi.readFrom (stream, false))
    {
        input.error = "Failed to parse MIDI file";
        return input;
    }

    // Kept signed: the standard marks timecode formats with the top bit, so they appear here as
    // negative numbers and take the fallback below.
    const auto timeFormat = (int) (juce::int16) input.midi.getTimeFormat();
    input.ticksPerQuarter = timeFormat;

    if (timeFormat < minimumTicksPerQuarter)
    {
        // At 2 ticks per quarter the factor is 240: an event at tick 3 moves to 720, still one and
        // a half quarters in.
        if (timeFormat > 0)
            input.midi = rescaled (input.midi, (double) fallbackTicksPerQuarter / timeFormat);

        input.ticksPerQuarter = fallbackTicksPerQuarter;
        input.midi.setTicksPerQuarterNote (fallbackTicksPerQuarter);
    }

    if (exceedsInputSpan (latestEventTick (input.midi), input.ticksPerQuarter))
    {
        input.midi = juce::MidiFile();
        input.error = inputTooLongMessage();
    }

    return input;
}

juce::String AlgorithmFileIO::inputTooLongMessage()
{
    return "Input too long: more than " + juce::String (maximumInputBars) + " bars";
}

bool AlgorithmFileIO::exceedsInputSpan (double ticks, int ticksPerQuarter) noexcept
{
    const auto ticksPerBar = 4.0 * juce::jmax (1, ticksPerQuarter);
    // Written as a negated comparison so that a NaN time counts as too long. At 480 ticks per
    // quarter the limit is 7864320 ticks, itself still accepted.
    return ! (ticks <= maximumInputBars * ticksPerBar);
}

juce::MidiFile AlgorithmFileIO::makeOutput (const Input& input)
{
    juce::MidiFile output;
    output.setTicksPerQuarterNote (input.ticksPerQuarter);
    return output;
}

juce::String AlgorithmFileIO::write (const juce::MidiFile& midi, const juce::File& target, const juce::String& openFailureMessage)
{
    juce::MemoryOutputStream rendered;
    const auto outcome = midi.writeTo (rendered, 1) ? orvantis::writeTransientFile (target, rendered.getData(), rendered.getDataSize())
                                                    : orvantis::TransientWrite::notWritten;

    if (outcome == orvantis::TransientWrite::written)
        return {};

    // Only a file of size zero is deleted, so earlier content survives a failed write.
    removeEmptyClaim (target);
    return outcome == orvantis::TransientWrite::notOpened ? openFailureMessage : juce::String ("Failed to write MIDI file");
}
