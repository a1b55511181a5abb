/*
 * Supplies the melody that the tests share, as a file or as a note list, and turns notes into text
 * for comparison. Both forms come from the same fixture notes, so output files can be checked
 * against the list.
 */
#include "MelodyTestSupport.h"

#include "algorithms/toolkit/MidiConverter.h"

namespace orvantis::test::melody
{
std::vector<FixtureNote> eightBarMelody()
{
    const int pitches[] = { 60, 62, 64, 65, 67, 69, 67, 65, 64, 62, 64, 67, 72, 71, 69, 67 };
    const double starts[] = { 0.0, 1.0, 1.5, 2.0, 3.0 };
    const double lengths[] = { 1.0, 0.5, 0.5, 1.0, 0.75 };
    std::vector<FixtureNote> notes;

    // The 16 pitches run on across bars of five notes, so they meet the rhythm at new places: bar
    // 3 starts with index 15, and its second note returns to index 0.
    for (int bar = 0; bar < 8; ++bar)
        for (int i = 0; i < 5; ++i)
            notes.push_back ({ pitches[(bar * 5 + i) % 16], bar * 4.0 + starts[i], lengths[i], 80 + 5 * (i % 3), 1 });

    return notes;
}

juce::File melodyInput (const juce::String& name)
{
    return writeInput (eightBarMelody(), name);
}

std::vector<MidiAlgorithms::NoteEvent> melodyNotes()
{
    return MidiAlgorithms::MidiConverter::fromJuce (makeSequence (eightBarMelody()), 480).notes;
}

MidiAlgorithms::MidiPattern patternOf (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerQuarter)
{
    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = notes;
    pattern.ticksPerQuarter = ticksPerQuarter;
    return pattern;
}

juce::StringArray describe (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    juce::StringArray lines;

    // All five values enter the text, for example "64@0+200 v90 c2", so equal lists mean equal
    // notes in equal order.
    for (const auto& n : notes)
        lines.add (juce::String (n.pitch) + "@" + juce::String (n.startTick) + "+" + juce::String (n.durationTicks) + " v"
                   + juce::String (n.velocity) + " c" + juce::String (n.channel));

    return lines;
}
} // namespace orvantis::test::melody
