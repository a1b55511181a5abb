// A sparse phrase across the whole bar cap: chords far apart, each held until the end, so that
// every one sounds on over all that follow. The steady bass lines once laid one line per chord
// over the rest of the span, chords times span notes (seconds and tens of megabytes for a few
// hundred chords); now they play one line at a time, which the note count of the result shows.
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "helpers/LongInputs.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvantis::test;

namespace
{
constexpr int chords = 300, ticksPerQuarter = 7, lastStartBar = 4090, endBar = 4095;
constexpr int spanTicks = endBar * 4 * ticksPerQuarter;

juce::File chordsHeldFarApart()
{
    constexpr double bar = 4.0 * ticksPerQuarter;
    juce::MidiMessageSequence track;

    for (int i = 0; i < chords; ++i)
    {
        const auto start = std::floor (lastStartBar * bar * i / (chords - 1));
        const auto root = 48 + (i * 7) % 12;

        for (const auto interval : { 0, 4, 7 })
            track.addEvent (juce::MidiMessage::noteOn (1, root + interval, (juce::uint8) 90), start);
        for (const auto interval : { 0, 4, 7 })
            track.addEvent (juce::MidiMessage::noteOff (1, root + interval), (double) spanTicks);
    }

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    const auto file = home().getChildFile ("chords-held-far-apart.mid");
    EXPECT_TRUE (longinputs::write (midi, file));
    return file;
}

int noteOnsIn (const juce::String& path)
{
    juce::FileInputStream in { juce::File (path) };
    juce::MidiFile midi;
    EXPECT_TRUE (midi.readFrom (in, false)) << path;

    int count = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            count += holder->message.isNoteOn() ? 1 : 0;
    return count;
}
} // namespace

TEST (SparseLongInput, SteadyBassLinesOverChordsHeldAcrossTheCapPlayOneLineAtATime)
{
    struct Row
    {
        const char* id;
        const char* parameters;
        const char* label;
        int stepTicks; ///< the line's step at 7 ticks per quarter
    };

    const Row rows[] {
        { "bassfromchord", R"({"pattern": "Rolling 16th"})", "Roll-16th", 1 },
        { "bassfromchord", R"({"pattern": "Rolling 8th"})", "Roll-8th", 3 },
        { "bassfromchord", R"({"pattern": "Tamrix Style", "density": 90})", "Tamrix", 1 },
        { "arranger", "{}", "Bass", 3 },
    };

    const auto input = chordsHeldFarApart();
    ASSERT_TRUE (AlgorithmFileIO::read (input).wasRead());
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    for (const auto& row : rows)
    {
        BaseAlgorithm::Parameters parameters;
        parameters.values = juce::JSON::parse (row.parameters);
        parameters.seed = 0x5eed;
        const auto results = home().getChildFile ("results");
        results.deleteRecursively();
        results.createDirectory();

        int checked = 0;
        for (const auto& result : manager.find (row.id)->process (input, results, parameters, 1))
        {
            if (result.variantLabel != row.label)
                continue;

            ASSERT_TRUE (result.success) << row.id << " " << row.parameters << ": " << result.errorMessage;
            // One line across the span, and an approach note or a first step for each chord.
            EXPECT_LE (noteOnsIn (result.outputFile), spanTicks / row.stepTicks + 2 * chords) << row.id << " " << row.parameters;
            ++checked;
        }

        EXPECT_EQ (checked, 1) << row.id << " " << row.parameters;
    }
}
