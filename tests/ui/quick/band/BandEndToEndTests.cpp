#include "BandTestSupport.h"
#include "core/engines/GenerationTiming.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "ui/EditorMainLoop.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationsTable.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
double samplesPerBeat()
{
    return EditorMainLoop::samplesPerBeat();
}

constexpr int blockSize = EditorMainLoop::blockSize;
constexpr double tempo = EditorMainLoop::tempo;
constexpr double sampleRate = EditorMainLoop::sampleRate;
} // namespace

TEST (BandEndToEnd, ARecordedPhraseBecomesABandWhoseFirstTrackPlaysFromTheNextBar)
{
    clearBandChoices();
    EditorMainLoop loop;
    auto& processor = loop.processor;
    auto& master = loop.master();
    auto& band = *master.getArrangerPanel();
    auto& alerts = loop.alerts;
    band.setAlertPresenter ([&] (const juce::String& title, const juce::String&) { alerts.add (title); });

    // The host plays four bars of chords into the plug-in with auto-record on, then stops.
    ASSERT_NO_FATAL_FAILURE (loop.recordFromHostMidi (chordPhrase(), 4));
    ASSERT_TRUE (loop.masterInputShows (12));

    // The Band tab's Generate.
    master.getTabs().setCurrentTabIndex (LeftPanel::bandTabIndex);
    auto& generate = band.getPrimaryButton();
    ASSERT_TRUE (isVisibleInWindow (generate));
    clickAt (generate, generate.getLocalBounds().getCentre());
    ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString (", ");
    EXPECT_EQ (generate.getText(), "Generating...");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return generate.isEnabled(); }));

    // Five rows, all ticked for Play Selected; the first is armed.
    auto& table = loop.table();
    table.flushPendingRebuild();
    const auto& list = processor.getGenerationManager().getGenerations();
    ASSERT_EQ (list.size(), 5);
    EXPECT_EQ (table.getNumRows(), 5);
    for (const auto& track : list)
        EXPECT_TRUE (track.isSelectedForPlay);
    EXPECT_EQ (processor.getArmedGenerationId(), list[0].id);

    // With DAW-Sync on, the host starts two beats into bar 2 and the first track sounds from bar 3.
    ASSERT_NO_FATAL_FAILURE (loop.switchDawSyncOn());
    const auto startPpq = 6.0;
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    const auto noteOns = loop.playFrom (startPpq, (int) (4.0 * 8.0 * samplesPerBeat() / blockSize));

    // Exactly where the first track's loop, entered at the line's place in it, strikes its first note.
    ASSERT_DOUBLE_EQ (list[0].getEffectiveTempo(), tempo);
    ASSERT_DOUBLE_EQ (list[0].getEffectiveSampleRate(), sampleRate);
    const auto toFirstNote =
        samplesFromBarLineToFirstNoteOn (list[0].midi, GenerationTiming::armLoopLengthSeconds (list[0]), tempo, sampleRate, 8.0);
    ASSERT_GE (toFirstNote, 0);
    ASSERT_FALSE (noteOns.empty());
    EXPECT_EQ (noteOns.front().time, barLine + toFirstNote);
}
