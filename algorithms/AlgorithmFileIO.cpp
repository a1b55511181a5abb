#include "algorithms/AlgorithmFileIO.h"

namespace
{
constexpr int outputBufferSize = 16384;

/** The tracks of `source` with every time stamp multiplied by `factor`. */
juce::MidiFile rescaled (const juce::MidiFile& source, double factor)
{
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
    Input input;
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        input.error = "Failed to open source file";
        return input;
    }

    if (! input.midi.readFrom (stream, false))
    {
        input.error = "Failed to parse MIDI file";
        return input;
    }

    const auto timeFormat = (int) (juce::int16) input.midi.getTimeFormat();
    input.ticksPerQuarter = timeFormat;

    if (timeFormat < minimumTicksPerQuarter)
    {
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
    auto written = midi.writeTo (rendered, 1);

    {
        juce::FileOutputStream stream (target, outputBufferSize);

        if (! stream.openedOk())
        {
            removeEmptyClaim (target);
            return openFailureMessage;
        }

        // The stream opens an existing file at its end: start from an empty file.
        written = written && stream.setPosition (0) && stream.truncate().wasOk()
                  && stream.write (rendered.getData(), rendered.getDataSize());

        if (written)
        {
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    // A short write (a full disk, a size limit) is not reported by the stream itself: the file
    // must hold every byte.
    written = written && target.getSize() == (juce::int64) rendered.getDataSize();

    if (written)
        return {};

    target.deleteFile();
    return "Failed to write MIDI file";
}
