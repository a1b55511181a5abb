// The Easy tab on the user's main loop: the host plays a phrase into the real processor, the
// master panel shows it and tells the tab what it is, one click on Generate, the results appear
// as rows and the first one sounds from the next bar.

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
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

double samplesPerBeat()
{
    return sampleRate * 60.0 / tempo;
}

/** Two bars of chords, a triad on every half bar. */
std::vector<FixtureNote> playedChords()
{
    std::vector<FixtureNote> notes;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    for (int c = 0; c < 4; ++c)
        for (auto pitch : chords[c])
            notes.push_back ({ pitch, c * 2.0, 1.9, 90 });
    return notes;
}

/** Two bars of a single-note melody. */
std::vector<FixtureNote> playedMelody()
{
    std::vector<FixtureNote> notes;
    const int melody[] { 72, 74, 76, 72, 69, 71, 72, 74, 77, 76, 74, 72, 71, 72, 74, 79 };
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ melody[i], i * 0.5, 0.45, 100 });
    return notes;
}

struct MainLoop
{
    MainLoop()
    {
        driver.playHead().setTempo (tempo);
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        easy().setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
        auto& tabs = editor->getLeftPanel().getTabs();
        tabs.setCurrentTabIndex (GenerationTabs::easyTabIndex);
    }

    ~MainLoop() { editor.reset(); }

    QuickshotPanel& easy() { return *editor->getLeftPanel().getQuickshotPanel(); }
    PianoRoll& masterInput() { return editor->getLeftPanel().getPianoRoll(); }
    GenerationsTable& table() { return editor->getRightPanel().generationsTable; }

    /** Auto-record on, the host plays two bars with `notes` on its MIDI input, then stops. */
    void recordFromHostMidi (const std::vector<FixtureNote>& notes)
    {
        auto& autoRecord = editor->getLeftPanel().getAutoRecordToggle();
        if (! autoRecord.isOn)
            clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
        ASSERT_TRUE (processor.isAutoRecordOnPlay());
        driver.playHead().setPpqPosition (0.0);
        driver.playHead().setPlaying (true);

        const auto phrase = makeBuffer (notes, tempo, sampleRate);
        const auto end = driver.getSamplesProcessed() + (juce::int64) (8.0 * samplesPerBeat());
        const auto start0 = driver.getSamplesProcessed();
        while (driver.getSamplesProcessed() < end)
        {
            const auto start = driver.getSamplesProcessed() - start0;
            juce::MidiBuffer input;
            for (const auto metadata : phrase)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                    input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
            driver.processBlock (input);
        }

        driver.playHead().setPlaying (false);
        driver.processBlock();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.getRecordState() == RecordState::Stopped; }));
        ASSERT_TRUE (runMessageLoopUntil ([this] { return masterInput().getModel().getNotes().size() > 0; }));
    }

    void clickAction (int index)
    {
        auto& button = easy().getActionButton (index);
        clickAt (button, button.getLocalBounds().getCentre());
    }

    /** Presses the tab's Generate and waits for its completion. */
    void generate()
    {
        auto& button = easy().getPrimaryGenerateButton();
        ASSERT_FALSE (button.getBounds().isEmpty());
        clickAt (button, button.getLocalBounds().getCentre());
        ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
        ASSERT_FALSE (button.isEnabled());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button.isEnabled(); }));
    }

    void switchDawSyncOn()
    {
        auto& dawSync = editor->getRightPanel().getDawSyncToggle();
        if (! dawSync.getOn())
            clickAt (dawSync, dawSync.getLocalBounds().getCentre());
        ASSERT_TRUE (processor.isSyncToDawEnabled());
    }

    /** The host plays from `startPpq`; the output's note-ons at sample times from that start. */
    std::vector<TimedMidiEvent> playFrom (double startPpq, int numBlocks)
    {
        driver.playHead().setPpqPosition (startPpq);
        driver.playHead().setPlaying (true);
        const auto startSample = driver.getSamplesProcessed();
        auto events = filterEvents (driver.run (numBlocks), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
        for (auto& event : events)
            event.time -= startSample;
        return events;
    }

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, sampleRate, blockSize };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::StringArray alerts;
};

struct Journey
{
    const char* name;
    bool chordsInput;
    int action;
    std::function<void (QuickshotPanel&)> choose; ///< the sub-choices a user clicks
    const char* algorithmId;
};

void clickChip (ChipSelector& chips, int index)
{
    auto& chip = *chips.chips.at ((size_t) index);
    clickAt (chip, chip.getLocalBounds().getCentre());
}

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
    MainLoop reopened;
    EXPECT_EQ (reopened.easy().getCountChips().getSelectedText(), "3");
    EXPECT_EQ ((int) savedSetting ("algorithms", "quickshot").getProperty ("variationCount", 0), 3);
}
