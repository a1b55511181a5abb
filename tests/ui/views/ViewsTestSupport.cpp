/*
 * Builds the phrases and history entries that the view tests share. The notes follow from index
 * arithmetic without random numbers, so screenshots and expected values repeat from run to run.
 */
#include "ViewsTestSupport.h"

#include "settings/MidiHistoryFiles.h"
#include "settings/SettingsManager.h"

namespace orvantis::test
{
SizedRoll::SizedRoll()
{
    // Less the 45 pixel keyboard and a 20 pixel margin, 800 pixels remain for 8 s.
    roll.setSize (865, 300);
}

std::vector<FixtureNote> phraseOfBars (int bars)
{
    static const int melody[] = { 72, 74, 76, 79, 77, 76, 74, 72 };
    static const int roots[] = { 48, 45, 41, 43 };
    std::vector<FixtureNote> notes;
    for (int bar = 0; bar < bars; ++bar)
    {
        // The second and fourth bars of each group of four lower the third by a semitone: root 45
        // gives 45, 48, 52, a minor chord.
        const auto root = roots[bar % 4];
        for (const auto interval : { 0, 4, 7 })
            notes.push_back ({ root + interval + (bar % 4 == 1 || bar % 4 == 3 ? (interval == 4 ? -1 : 0) : 0), bar * 4.0, 4.0, 70, 1 });
        for (int step = 0; step < 8; ++step)
            notes.push_back ({ melody[(step + bar) % 8], bar * 4.0 + step * 0.5, 0.45, 60 + (step * 9) % 67, 1 });
    }
    return notes;
}

std::vector<FixtureNote> denseNotes (int count, double seconds)
{
    std::vector<FixtureNote> notes;
    const auto beats = seconds * 2.0;
    for (int i = 0; i < count; ++i)
    {
        // The last start stays below `beats`, though its note may ring past it. A count of zero
        // never reaches the division.
        const auto start = beats * i / count;
        notes.push_back ({ 36 + (i * 7) % 60, start, 0.25 + (i % 4) * 0.25, 20 + (i * 13) % 107, 1 + i % 2 });
    }
    return notes;
}

void writeHistory (int count)
{
    auto* settings = SettingsManager::getInstance();
    // Counts down, so entry 0 is added last.
    for (int i = count; --i >= 0;)
    {
        // Each phrase differs from the one before, so none is taken for a repeat.
        auto notes = phraseOfBars (1 + i % 4);
        notes.push_back ({ 40 + i, 0.0, 1.0 + i * 0.1, 90, 1 });
        settings->addMidiHistoryEntry (makeBuffer (notes), 44100.0, 120.0, "recording",
                                       i % 3 == 0 ? "Take " + juce::String (i) : juce::String(), 0.0, 0.0);
    }
}
} // namespace orvantis::test
