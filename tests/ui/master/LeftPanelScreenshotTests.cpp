// The master panel's states as PNGs under build/<dir>/screenshots/, with the colours that can be
// checked at points that hold no text.

#include "core/processor/PluginProcessor.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/ShownEditor.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/master/LeftPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Colours are compared as whole ARGB values with the alpha byte first, so a point that is not
// fully opaque fails as well.
constexpr juce::uint32 background = 0xff232323;
constexpr juce::uint32 outline = 0xff3a3a3a;

void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The master panel in the real window at its default 900 x 600, where it is 450 x 584. */
struct Rig
{
    // Must stay the first member: the two references below are initialised from it, and members
    // are initialised in the order they are declared.
    ShownEditor shown;
    LeftPanel& panel = shown.master();
    OrvantisAudioProcessor& processor = shown.processor;
};
} // namespace

TEST (LeftPanelScreenshots, EmptyRecordingAndWithAPhraseAndItsChordLane)
{
    Rig rig;
    // The points sampled below are fixed coordinates, so the test stops here if the panel has
    // another size. x = 8 lies in the 16-pixel left margin, where no child draws text, and x = 0
    // is the outline.
    ASSERT_EQ (rig.panel.getBounds(), juce::Rectangle<int> (0, 0, 450, 584));
    const auto empty = render (rig.panel);
    save (empty, "LeftPanel-empty");
    EXPECT_EQ (argbAt (empty, 8, 500), background);
    EXPECT_EQ (argbAt (empty, 0, 500), outline);
    EXPECT_TRUE (rig.panel.getEmptyHintLabel().isVisible());
    EXPECT_FLOAT_EQ (rig.panel.getPlayStopButton().getAlpha(), 0.4f);

    // A click on REC, then a phrase played into the host's input.
    ShownEditor::click (rig.panel.getRecordButton());
    ASSERT_TRUE (rig.panel.getRecordButton().isRecording);
    // The processor's update is asynchronous. Handling it now puts the recording state in place
    // before the first block is played.
    rig.processor.handleUpdateNowIfNeeded();
    const auto notes = makeBuffer ({ { 60, 0.0, 0.5 }, { 64, 0.5, 0.5 }, { 67, 1.0, 1.0 } });
    const int block = 512;
    // Integer division gives 66150 / 512 = 129 blocks, just under one and a half seconds at 44100
    // Hz. Events after sample 66048 are not sent, so the picture is taken in the middle of the
    // phrase.
    for (int b = 0; b < 44100 * 3 / 2 / block; ++b)
    {
        juce::MidiBuffer input;
        // Picks the events that fall in this block and makes their positions relative to its
        // start: an event at sample 1000 goes into block 1 at offset 1000 - 512 = 488.
        for (const auto m : notes)
            if (m.samplePosition >= b * block && m.samplePosition < (b + 1) * block)
                input.addEvent (m.getMessage(), m.samplePosition - b * block);
        rig.shown.driver.processBlock (input);
    }
    // Runs the panel's periodic refresh by hand, so the picture does not depend on when the timer
    // would fire.
    rig.panel.timerCallback();
    const auto recording = render (rig.panel);
    save (recording, "LeftPanel-recording");
    EXPECT_FALSE (rig.panel.getEmptyHintLabel().isVisible());
    EXPECT_TRUE (rig.panel.getPianoRoll().isRecording());

    rig.shown.dropPhrase ("chords1.mid"); // the four-bar chord progression
    rig.processor.handleUpdateNowIfNeeded();
    const auto phrase = render (rig.panel);
    save (phrase, "LeftPanel-phrase-with-chord-lane");
    EXPECT_TRUE (rig.panel.getPianoRoll().isChordLaneShown());
    EXPECT_EQ (rig.panel.getPianoRoll().getModel().getChordSegments().size(), 4u);
    EXPECT_FLOAT_EQ (rig.panel.getPlayStopButton().getAlpha(), 1.0f);
    EXPECT_EQ (argbAt (phrase, 8, 500), background);
}

TEST (LeftPanelScreenshots, CollapsedAndWithTheCreateOverlayOpen)
{
    Rig rig;
    // A click on the arrow at the panel's edge folds it away, a second one in the strip opens it.
    ShownEditor::click (*rig.panel.getCollapseArrow());
    ASSERT_TRUE (rig.panel.isCollapsed());
    ASSERT_EQ (rig.panel.getWidth(), 24) << "the window narrows the panel to its strip";
    const auto collapsed = render (rig.panel);
    save (collapsed, "LeftPanel-collapsed");
    EXPECT_EQ (argbAt (collapsed, 4, 100), background);
    // The folded strip is 24 wide, so x = 12 is its middle, and the height is taken from the arrow
    // itself. Any colour other than the ground shows that it was drawn.
    const auto arrow = rig.panel.getCollapseArrow()->getBounds().getCentre();
    EXPECT_NE (argbAt (collapsed, 12, arrow.y), background) << "the arrow";

    ShownEditor::click (*rig.panel.getCollapseArrow());
    ASSERT_EQ (rig.panel.getWidth(), 450);
    ShownEditor::click (rig.panel.getCreateButton());
    ASSERT_TRUE (runMessageLoopUntil ([&rig] { return rig.panel.getCreateOverlay()->isSettled(); })) << "the slide ends";
    save (render (rig.panel), "LeftPanel-create-overlay-open");
    EXPECT_TRUE (rig.panel.getShowAlgorithmsButton().isVisible());
}

TEST (LeftPanelScreenshots, EachOfTheFiveTabs)
{
    Rig rig;
    rig.shown.dropPhrase ("melody1.mid");
    const char* names[] = { "Easy", "Pro", "AI", "ChordFit", "Band" };
    for (int tab = 0; tab < 5; ++tab)
    {
        // Clicks the tab button itself, so the whole way from the mouse to the shown content is
        // used. The messages run afterwards because the tab bar announces its change
        // asynchronously.
        ShownEditor::click (*rig.panel.getTabs().getTabbedButtonBar().getTabButton (tab));
        runPendingMessages();
        ASSERT_EQ (rig.panel.getTabs().getCurrentTabIndex(), tab);
        const auto image = render (rig.panel);
        save (image, juce::String ("LeftPanel-tab-") + names[tab]);
        // The point is 10 pixels above the bottom edge and 8 from the left, inside the 16-pixel
        // margins and so outside every tab's content.
        EXPECT_EQ (argbAt (image, 8, image.getHeight() - 10), background) << names[tab];
    }
}
