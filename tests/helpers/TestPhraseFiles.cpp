/*
 * Holds a fixed table of short phrases as note lists and writes them out as MIDI files. The
 * expected event counts and lengths are computed from the same table, so a test comparing them
 * with a written file follows any edit to a phrase. Small builders turn pitches, voicings and bar
 * counts into notes timed in beats.
 */
#include "helpers/TestPhraseFiles.h"

#include "helpers/MidiFixtures.h"

#include <algorithm>
#include <map>

namespace orvantis::test
{
namespace
{
// Starts one note every `stepBeats`. The phrases pass a shorter `lengthBeats`, so a repeated pitch
// is released before it sounds again: with 1.0 and 0.9, the second 36 of bass1.mid starts 0.1 beat
// after the first ends.
std::vector<FixtureNote> line (std::initializer_list<int> pitches, double stepBeats, double lengthBeats, int channel = 1)
{
    std::vector<FixtureNote> notes;
    double beat = 0.0;
    for (const auto pitch : pitches)
    {
        notes.push_back ({ pitch, beat, lengthBeats, 96, channel });
        beat += stepBeats;
    }
    return notes;
}

// Each chord lasts until the next one starts, so where chords3.mid repeats its last voicing, the
// note-offs and the new note-ons both fall on beat 12.
std::vector<FixtureNote> chords (std::initializer_list<std::initializer_list<int>> voicings, double beatsEach)
{
    std::vector<FixtureNote> notes;
    double beat = 0.0;
    for (const auto& voicing : voicings)
    {
        for (const auto pitch : voicing)
            notes.push_back ({ pitch, beat, beatsEach, 88, 1 });
        beat += beatsEach;
    }
    return notes;
}

/** Kick on 1 and 3, snare on 2 and 4, eighth hi-hats, over `bars` bars (channel 10). */
std::vector<FixtureNote> drums (int bars, bool withOpenHat)
{
    std::vector<FixtureNote> notes;
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto base = bar * 4.0;
        notes.push_back ({ 36, base, 0.25, 110, 10 });
        notes.push_back ({ 36, base + 2.0, 0.25, 110, 10 });
        notes.push_back ({ 38, base + 1.0, 0.25, 100, 10 });
        notes.push_back ({ 38, base + 3.0, 0.25, 100, 10 });
        for (int eighth = 0; eighth < 8; ++eighth)
            notes.push_back ({ withOpenHat && eighth == 7 ? 46 : 42, base + eighth * 0.5, 0.25, 70, 10 });
    }
    return notes;
}

// Built on first use and kept until the process ends, so references into the table stay valid.
const std::map<juce::String, std::vector<FixtureNote>>& phrases()
{
    static const std::map<juce::String, std::vector<FixtureNote>> table {
        { "melody1.mid", line ({ 60, 62, 64, 65, 67, 65, 64, 62 }, 1.0, 0.9) },
        { "melody2.mid", line ({ 69, 72, 71, 69, 67, 64, 67, 69, 72, 74, 72, 71, 69, 67, 69, 69 }, 0.5, 0.45) },
        { "melody3.mid", line ({ 64, 67, 72, 71, 69, 67, 64, 62, 60, 62, 64, 67, 65, 64, 62, 60 }, 1.0, 0.8) },
        { "chords1.mid", fourBarChordProgression() },
        { "chords2.mid", chords ({ { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } }, 4.0) },
        { "chords3.mid", chords ({ { 50, 53, 57, 60 }, { 55, 59, 62, 65 }, { 48, 52, 55, 59 }, { 48, 52, 55, 59 } }, 4.0) },
        { "drums1.mid", drums (2, false) },
        { "drums2.mid", drums (2, true) },
        { "drums3.mid", drums (4, false) },
        { "bass1.mid", line ({ 36, 36, 43, 43, 45, 45, 41, 43 }, 1.0, 0.9) },
        { "bass2.mid", line ({ 33, 33, 40, 33, 29, 29, 36, 29, 36, 36, 43, 36, 31, 31, 38, 31 }, 1.0, 0.5) },
        { "bass3.mid", line ({ 38, 41, 43, 45, 43, 41, 38, 36 }, 2.0, 1.75) },
    };
    return table;
}
} // namespace

bool writeTestPhrases (const juce::File& testMidiFolder)
{
    const auto folder = testMidiFolder.getChildFile ("Assets").getChildFile ("MIDI");
    // Succeeds too when the folder already exists, so the phrases can be written again.
    if (! folder.createDirectory())
        return false;

    for (const auto& [fileName, notes] : phrases())
        if (! writeMidiFile (folder.getChildFile (fileName), notes))
            return false;

    return true;
}

// Two events per note: drums1.mid has 12 notes in each of 2 bars, which gives 48. An unknown name
// gives 0.
int testPhraseEventCount (const juce::String& fileName)
{
    const auto found = phrases().find (fileName);
    return found == phrases().end() ? 0 : (int) found->second.size() * 2;
}

// Looks at every note because drums() doesn't add them in time order. For melody1.mid the last
// note starts at beat 7 and lasts 0.9, giving 7.9; an unknown name gives 0.
double testPhraseLengthBeats (const juce::String& fileName)
{
    const auto found = phrases().find (fileName);
    double end = 0.0;
    if (found != phrases().end())
        for (const auto& note : found->second)
            end = std::max (end, note.startBeats + note.lengthBeats);
    return end;
}
} // namespace orvantis::test
