/*
 * Pins the exact debug lines that MIDI conversion and chord detection write, and their absence
 * when the level is not set to debug. A debug test first writes the settings file, then calls the
 * converter or the detector, then searches the log for the text. That order matters, since a level
 * read before the file is written would hide the lines.
 */
#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "helpers/LogReader.h"
#include "settings/InMemoryCredentialStore.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using MidiAlgorithms::NoteEvent;

namespace
{
/** Debug lines are written only at the "DEBUG" level of the settings file, read at first use. */
void useDebugLevel()
{
    SettingsManager::setCredentialStoreForTesting (std::make_shared<InMemoryCredentialStore>());
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    // A failed ASSERT returns from this helper only; the calling test still goes on.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({ "logging": { "level": "DEBUG" } })"));
}

juce::MidiMessageSequence noteOnAndEventAt1000()
{
    // Note 67 has no note-off, while note 60 ends at tick 1000, so one sequence holds both a
    // hanging and a closed note.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 500.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 1000.0);
    return sequence;
}

void strike (std::vector<NoteEvent>& notes, std::initializer_list<int> pitches, int start, int duration)
{
    for (auto pitch : pitches)
        notes.push_back ({ pitch, start, duration, 100, 0 });
}
} // namespace

TEST (ToolkitLogging, AHangingNoteIsReportedWithItsDefaultDuration)
{
    useDebugLevel();
    const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (noteOnAndEventAt1000(), 480);

    ASSERT_EQ (pattern.notes.size(), 2u);
    EXPECT_TRUE (orvantis::test::logContains ("fromJuce: note p=67 t=0 dur=DEFAULT(480)"));
    EXPECT_FALSE (orvantis::test::logContains ("fromJuce: note p=60"));
}

TEST (ToolkitLogging, DebugLinesStayOutOfTheLogAtTheInfoLevel)
{
    // No settings file is written in this test, so the level is the default one.
    SettingsManager::setCredentialStoreForTesting (std::make_shared<InMemoryCredentialStore>());
    MidiAlgorithms::MidiConverter::fromJuce (noteOnAndEventAt1000(), 480);
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 1920);
    MidiAlgorithms::ChordDetector::detect (notes, 480, 1920);

    EXPECT_FALSE (orvantis::test::logContains ("fromJuce"));
    EXPECT_FALSE (orvantis::test::logContains ("[ChordDetector]"));
}

TEST (ToolkitLogging, ChordDetectionLogsItsSegmentsOnOneLine)
{
    useDebugLevel();
    std::vector<NoteEvent> notes;
    // The onsets lie 1920 ticks apart and the notes last 1800, so the ratio in the log is 1800 /
    // 1920 = 0.9375, printed as 0.94.
    strike (notes, { 60, 64, 67 }, 0, 1800);
    strike (notes, { 55, 59, 62, 65 }, 1920, 1800);
    const auto segments = MidiAlgorithms::ChordDetector::detect (notes, 480, 3840);
    ASSERT_EQ (segments.size(), 2u);

    // The first confidence is taken from the result, so only its two-decimal format is pinned
    // here; the second is pinned as a value.
    const auto expected = "[ChordDetector] 2 segments (sustained, D/G=0.94): CMajor(0-1920 c="
                          + juce::String (segments[0].confidence, 2) + ") GDom7(1920-3840 c=0.50)";
    EXPECT_TRUE (orvantis::test::logContains (expected)) << expected << "\n" << orvantis::test::logMessages().joinIntoString ("\n");
}

TEST (ToolkitLogging, ChordDetectionWithTooFewNotesWritesNothing)
{
    useDebugLevel();
    MidiAlgorithms::ChordDetector::detect ({ { 60, 0, 480, 100, 0 } }, 480, 1920);
    EXPECT_FALSE (orvantis::test::logContains ("[ChordDetector]"));
}

TEST (ToolkitLogging, ARatioOfOnePrintsWithTwoDecimals)
{
    useDebugLevel();
    std::vector<NoteEvent> notes;
    // The notes stop at tick 480, yet the logged segment runs to 1920, the length passed to
    // detect.
    strike (notes, { 60, 64, 67 }, 0, 480); // one onset: duration over the beat, exactly 1
    MidiAlgorithms::ChordDetector::detect (notes, 480, 1920);
    EXPECT_TRUE (orvantis::test::logContains ("[ChordDetector] 1 segments (sustained, D/G=1.00): CMajor(0-1920 c=0.50)"));
}
