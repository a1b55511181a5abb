// The Easy tab on the user's main loop: the host plays a phrase into the real processor, the
// master panel shows it and tells the tab what it is, one click on Generate, the results appear
// as rows and the first one sounds from the next bar.

#include "EasyTabMainLoop.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
using MainLoop = EasyTabMainLoop;

double samplesPerBeat()
{
    return MainLoop::samplesPerBeat();
}

constexpr int blockSize = MainLoop::blockSize;

struct Journey
{
    const char* name;
    bool chordsInput;
    int action;
    std::function<void (QuickshotPanel&)> choose; ///< the sub-choices a user clicks
    const char* algorithmId;
};

const Journey journeys[] {
    { "ChangeChordsByShuffling", true, 0, {}, "chordmelodyshuffle" },
    { "ChangeChordsByVarying", true, 0, [] (QuickshotPanel& p) { clickChip (*p.getChipRow ("variationType"), 1); }, "melodyvariationy" },
    { "MelodyOverChords", true, 1, {}, "chord2melody" },
    { "RootBassUnderChords", true, 2, [] (QuickshotPanel& p) { clickChip (*p.getChipRow ("bassSubStyle"), 1); }, "bassfromchord" },
    { "AcidBassUnderChords", true, 2,
      [] (QuickshotPanel& p)
      {
          clickChip (*p.getChipRow ("bassType"), 1);
          clickChip (*p.getChipRow ("bassSubStyle"), 1);
      },
      "acidbass" },
    { "ChangeMelodyByMarkov", false, 0, {}, "melodyvariationmarkov" },
    { "ChangeMelodyByVariationY", false, 0, [] (QuickshotPanel& p) { clickChip (*p.getChipRow ("melodyAlgorithm"), 1); },
      "melodyvariationy" },
    { "ChordsForAMelody", false, 1, [] (QuickshotPanel& p) { clickChip (*p.getChipRow ("rhythm"), 1); }, "chordgen" },
    { "PatternBassUnderAMelody", false, 2, [] (QuickshotPanel& p) { clickChip (*p.getChipRow ("bassType"), 1); }, "chord2melody" },
};

void PrintTo (const Journey& journey, std::ostream* os)
{
    *os << journey.name;
}

class EasyTabEndToEnd : public ::testing::TestWithParam<Journey>
{
};
} // namespace

TEST_P (EasyTabEndToEnd, OneClickMakesRowsAndTheFirstPlaysFromTheNextBar)
{
    const auto& journey = GetParam();
    MainLoop loop;
    loop.recordFromHostMidi (journey.chordsInput ? playedChords() : playedMelody());

    // The master panel's chord segmentation told the tab what the take is.
    EXPECT_EQ (loop.easy().getInputType(), journey.chordsInput ? 0 : 1);
    EXPECT_EQ (loop.masterInput().getModel().getChordSegments().empty(), ! journey.chordsInput);

    loop.clickAction (journey.action);
    if (journey.choose)
        journey.choose (loop.easy());
    ASSERT_NO_FATAL_FAILURE (loop.generate());

    auto& manager = loop.processor.getGenerationManager();
    ASSERT_GE (manager.getNumGenerations(), 1);
    EXPECT_EQ (manager.getGenerations()[0].algorithmName, journey.algorithmId);
    loop.table().flushPendingRebuild();
    EXPECT_EQ (loop.table().getNumRows(), manager.getNumGenerations());
    EXPECT_EQ (loop.processor.getArmedGenerationId(), manager.getGenerations()[0].id);

    // With DAW-Sync on, the host starts two beats into bar 2 and the result sounds from bar 3.
    loop.switchDawSyncOn();
    loop.switchAutoRecordOff();
    const auto startPpq = 6.0;
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    const auto noteOns = loop.playFrom (startPpq, (int) (4.0 * 8.0 * samplesPerBeat() / blockSize));
    ASSERT_FALSE (noteOns.empty());
    EXPECT_GE (noteOns.front().time, barLine - blockSize);
    EXPECT_LT (noteOns.front().time, barLine + (juce::int64) (8.0 * samplesPerBeat()));
}

INSTANTIATE_TEST_SUITE_P (EveryAction, EasyTabEndToEnd, ::testing::ValuesIn (journeys),
                          [] (const ::testing::TestParamInfo<Journey>& info) { return std::string (info.param.name); });

TEST (EasyTabEndToEnd, ThreeVariationsAreThreeRowsAndTheCountSurvivesAReload)
{
    {
        MainLoop loop;
        loop.recordFromHostMidi (playedChords());
        clickChip (loop.easy().getCountChips(), 2);
        ASSERT_NO_FATAL_FAILURE (loop.generate());
        EXPECT_EQ (loop.processor.getGenerationManager().getNumGenerations(), 3);
    }

    // The window opened again (a reload of the project) shows the same count.
    MainLoop reopened (true);
    EXPECT_EQ (reopened.easy().getCountChips().getSelectedText(), "3");
    EXPECT_EQ ((int) savedSetting ("algorithms", "quickshot").getProperty ("variationCount", 0), 3);
}

TEST (EasyTabEndToEnd, TheMasterPanelTellsTheTabWhatEachNewInputIs)
{
    MainLoop loop;
    loop.recordFromHostMidi (playedChords());
    EXPECT_EQ (loop.easy().getInputType(), 0);

    // A melody: the segmentation finds no chords and clears the lane.
    loop.recordFromHostMidi (playedMelody());
    EXPECT_TRUE (loop.masterInput().getModel().getChordSegments().empty());
    EXPECT_EQ (loop.easy().getInputType(), 1);

    loop.recordFromHostMidi (playedChords());
    EXPECT_EQ (loop.easy().getInputType(), 0);

    // A finished transcription clears the lane without a segmentation.
    loop.processor.installMasterTake (makeBuffer (playedChords()), 120.0);
    loop.processor.onTranscriptionFinished (true);
    EXPECT_TRUE (loop.masterInput().getModel().getChordSegments().empty());
    EXPECT_EQ (loop.easy().getInputType(), 1);
    EXPECT_FALSE (loop.easy().isInputTypeManual());
}

// The host-level test clicks these points of the bundle's window; they are checked here against
// the same window built in-process.
TEST (EasyTabInTheWindow, A900By800WindowShowsTheWholeTabWithGenerateWhereTheHostTestClicks)
{
    MainLoop loop;
    loop.editor->setSize (900, 800);
    auto& button = loop.easy().getPrimaryGenerateButton();
    EXPECT_EQ (loop.editor->getLocalPoint (&button, button.getLocalBounds().getCentre()), juce::Point<int> (270, 609));

    auto* easyTab = loop.editor->getLeftPanel().getTabs().getTabbedButtonBar().getTabButton (0);
    ASSERT_NE (easyTab, nullptr);
    EXPECT_TRUE (easyTab->getBounds().contains (
        loop.editor->getLeftPanel().getTabs().getTabbedButtonBar().getLocalPoint (loop.editor.get(), juce::Point<int> (55, 339))));

    auto& autoRecord = loop.editor->getLeftPanel().getAutoRecordToggle();
    EXPECT_TRUE (
        autoRecord.getBounds().contains (autoRecord.getParentComponent()->getLocalPoint (loop.editor.get(), juce::Point<int> (48, 98))));

    auto* viewport = loop.easy().findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    EXPECT_GE (viewport->getHeight(), loop.easy().getHeight()) << "no scrolling needed to reach Generate";
}
