/*
 * Prepares input files, parameters and chord lists for algorithm tests, runs the algorithms and
 * reads MIDI files back as notes or text. The writers put files in the test home, and run() sends
 * results to its results folder. The expect functions combine these steps to check unreadable
 * input and a write cut short by a file size limit. They count the files in that same folder, so
 * they need it free of earlier results.
 */
#include "helpers/AlgorithmTestFiles.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace orvantis::test::algorithms
{
juce::File outputFolder()
{
    auto folder = home().getChildFile ("results");
    folder.createDirectory();
    return folder;
}

juce::File writeInput (const std::vector<FixtureNote>& notes, const juce::String& name, int ticksPerQuarter)
{
    auto file = home().getChildFile (name);
    writeMidiFile (file, notes, 120.0, ticksPerQuarter);
    return file;
}

juce::File writeTracks (const std::vector<juce::MidiMessageSequence>& tracks, const juce::String& name, int timeFormat)
{
    juce::MidiFile midi;

    // A timecode division: 25 frames a second, 40 ticks a frame.
    if (timeFormat > 0)
        midi.setTicksPerQuarterNote (timeFormat);
    else
        setTimecodeFormat (midi);

    for (const auto& track : tracks)
        midi.addTrack (track);

    auto file = home().getChildFile (name);
    // Opening an existing file would append to it and leave the old MIDI header in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

juce::var makeParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();

    for (const auto& property : properties)
        object->setProperty (property.first, property.second);

    return juce::var (object);
}

juce::var makeChords (std::initializer_list<std::pair<double, double>> spans)
{
    juce::Array<juce::var> chords;
    // Roots count up from 0 in span order: spans {0, 2} and {2, 4} become root 0 from 0 to 2 and
    // root 1 from 2 to 4.
    int root = 0;

    for (const auto& span : spans)
        chords.add (makeParams ({ { "root", root++ }, { "type", "Major" }, { "startTime", span.first }, { "endTime", span.second } }));

    return juce::var (chords);
}

std::vector<MidiAlgorithms::NoteEvent> notesOfTrack (const juce::File& file, int track)
{
    const auto midi = readMidiFile (file);
    const auto* sequence = midi.getTrack (track);

    // getTrack() gives null for an index outside the file's tracks, which reads here as no notes.
    if (sequence == nullptr)
        return {};

    return MidiAlgorithms::MidiConverter::fromJuce (*sequence, midi.getTimeFormat()).notes;
}

int timeFormatOf (const juce::File& file)
{
    return readMidiFile (file).getTimeFormat();
}

// Each track opens with a heading line, so an event that moves to another track, or an added empty
// track, changes the text. A note-on of pitch 60 at velocity 100 on the first channel shows as "90
// 3c 64" after its time.
juce::StringArray eventsOf (const juce::File& file)
{
    const auto midi = readMidiFile (file);
    juce::StringArray lines;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        lines.add ("track " + juce::String (t));

        for (const auto* holder : *midi.getTrack (t))
            lines.add (juce::String (holder->message.getTimeStamp()) + " "
                       + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize()));
    }

    return lines;
}

std::vector<BaseAlgorithm::Result> run (BaseAlgorithm& algorithm, const juce::File& input, const juce::var& values,
                                        int variationCount, juce::uint64 seed)
{
    BaseAlgorithm::Parameters parameters;
    parameters.values = values;
    parameters.seed = seed;
    return algorithm.process (input, outputFolder(), parameters, variationCount);
}

juce::File chordProgressionInput (const juce::String& name)
{
    return writeInput (fourBarChordProgression(), name);
}

std::vector<BaseAlgorithm::Result> expectUnreadableInputsFail (BaseAlgorithm& algorithm, int variationCount)
{
    const auto garbage = home().getChildFile ("garbage.mid");
    garbage.replaceWithText ("MThd but not really");
    std::vector<BaseAlgorithm::Result> all;

    for (const auto& [file, message] : { std::pair { home().getChildFile ("missing.mid"), "Failed to open source file" },
                                         std::pair { garbage, "Failed to parse MIDI file" } })
    {
        const auto results = run (algorithm, file, makeParams ({}), variationCount, 1);
        EXPECT_EQ (results.size(), (size_t) variationCount);

        for (const auto& result : results)
        {
            EXPECT_FALSE (result.success);
            EXPECT_EQ (result.errorMessage, juce::String (message));
            EXPECT_TRUE (result.outputFile.isEmpty());
            EXPECT_FALSE (result.variantLabel.isEmpty());
        }

        // Results for the missing file come first, then those for the garbage file, normally twice
        // variationCount in all.
        all.insert (all.end(), results.begin(), results.end());
    }

    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
    return all;
}

std::vector<BaseAlgorithm::Result> runIntoABlockedFolder (BaseAlgorithm& algorithm, const juce::File& input, int variationCount)
{
    const auto blocker = home().getChildFile ("blocker");
    // A path below a regular file cannot become a folder, so creating the output folder has to
    // fail.
    blocker.replaceWithText ("a file where the folder should be");

    BaseAlgorithm::Parameters parameters;
    parameters.values = makeParams ({});
    parameters.seed = 4;
    return algorithm.process (input, blocker.getChildFile ("results"), parameters, variationCount);
}

bool expectAFailedWriteLeavesNoFile (BaseAlgorithm& algorithm, const juce::File& input)
{
#if JUCE_LINUX || JUCE_MAC
    // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write returns an error instead.
    std::signal (SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both lowered, so an unprivileged process cannot raise them again.
    // `input` must already be on disk, as a longer file can no longer be written. The 14 bytes of
    // a MIDI header chunk still fit.
    rlimit limit { 40, 40 };

    if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
    {
        ADD_FAILURE() << "the file size limit could not be set";
        return false;
    }

    const auto results = run (algorithm, input, makeParams ({}), 1, 6);

    EXPECT_EQ (results.size(), 1u);
    for (const auto& result : results)
    {
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.errorMessage, "Failed to write MIDI file");
        EXPECT_TRUE (result.outputFile.isEmpty());
    }

    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
    // True means only that the check ran; a wrong result shows up as a test failure.
    return true;
#else
    juce::ignoreUnused (algorithm, input);
    return false;
#endif
}

MidiAlgorithms::NoteEvent note (int pitch, int start, int duration, int velocity, int channel)
{
    return { pitch, start, duration, velocity, channel };
}
} // namespace orvantis::test::algorithms
