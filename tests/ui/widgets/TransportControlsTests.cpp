/*
 * Exercises the transport controls by calling their mouse and timer handlers directly, so a pulse
 * advances by the number of ticks a test makes and waits for no timer. State is set and read
 * through public members, and rendered pixels confirm how it looks. The record button acts on the
 * press, the play button needs content and a release inside, and the auto record switch needs a
 * callback before it moves. The bar count test reads its take from an audio processor.
 */
#include "../UiTestSupport.h"
#include "helpers/MidiFixtures.h"
#include "ui/widgets/AutoRecordToggle.h"
#include "ui/widgets/CreateButton.h"
#include "ui/widgets/DraggableSeparator.h"
#include "ui/widgets/HouseIcon.h"
#include "ui/widgets/PlayStopButton.h"
#include "ui/widgets/RecordButton.h"
#include "ui/widgets/RecordingInfoLabel.h"
#include "ui/widgets/RoundButtonLook.h"
#include "ui/shell/StatusBar.h"

#include "core/processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (RecordButtonControl, EveryPressFlipsAndReports)
{
    RecordButton button;
    std::vector<bool> reported;
    button.onToggle = [&] (bool recording) { reported.push_back (recording); };
    button.mouseDown (mouseAt (button, { 30, 30 }));
    // The release far outside does not undo the flip made by the press.
    button.mouseUp (mouseAt (button, { 200, 200 }, {}));
    button.mouseDown (mouseAt (button, { 30, 30 }));
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
    EXPECT_EQ (button.getWidth(), 60);
}

TEST (RecordButtonControl, PulseOvershootsOneStepBeforeTurning)
{
    RecordButton button;
    button.isRecording = true;
    // Seven steps of 0.15 reach 1.05. The direction turns once the phase has passed 1 and the
    // excess is kept, so a phase slightly above 1 is normal.
    for (int i = 0; i < 7; ++i)
        button.timerCallback();
    EXPECT_NEAR (button.pulsePhase, 1.05f, 1.0e-5f);
    EXPECT_EQ (button.pulseDirection, -1.0f);
}

TEST (PlayStopButtonControl, ClicksOnlyWithContentAndInside)
{
    PlayStopButton button;
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.hasContent = false;
    clickAt (button, { 30, 30 });
    EXPECT_EQ (clicks, 0);

    button.hasContent = true;
    button.mouseDown (mouseAt (button, { 30, 30 }));
    button.mouseUp (mouseAt (button, { 60, 30 }, {}));
    EXPECT_EQ (clicks, 0) << "released outside";
    clickAt (button, { 30, 30 });
    EXPECT_EQ (clicks, 1);
}

TEST (PlayStopButtonControl, APredicateTurningFalseResetsThePulse)
{
    PlayStopButton button;
    bool playing = true;
    button.isPlayingPredicate = [&] { return playing; };
    // A tick copies the predicate's answer into isPlaying and moves the pulse: four steps of 0.08
    // give 0.32.
    for (int i = 0; i < 4; ++i)
        button.timerCallback();
    EXPECT_TRUE (button.isPlaying);
    EXPECT_NEAR (button.pulsePhase, 0.32f, 1.0e-5f);

    playing = false;
    // One tick both stops and rewinds the pulse, so the next playback rises from 0 again.
    button.timerCallback();
    EXPECT_FALSE (button.isPlaying);
    EXPECT_EQ (button.pulsePhase, 0.0f);
    EXPECT_EQ (button.pulseDirection, 1.0f);
}

TEST (RoundButtons, DiscPaletteByState)
{
    PlayStopButton button;
    EXPECT_NEAR (juce::Colour (argbAt (render (button), 30, 6)).getRed(), 0x3d, 3) << "near the top of the resting disc";
    EXPECT_NEAR (juce::Colour (argbAt (render (button), 30, 55)).getRed(), 0x26, 3) << "near the bottom";
    CreateButton create;
    create.isActive = true;
    create.pulsePhase = 1.0f;
    const auto image = render (create);
    const auto ring = juce::Colour (argbAt (image, 30, 4));
    EXPECT_GT (ring.getRed(), ring.getBlue() + 60) << "orange ring while active";

    // A 60 px square gives a radius of 28, 2 px short of the edge; passing true shrinks it to 95
    // percent, 26.6.
    const auto disc = RoundButtonLook::discFor (60, 60, true);
    EXPECT_FLOAT_EQ (disc.radius, 28.0f * 0.95f);
}

TEST (RecordingInfo, BarsAtTheHostTempo)
{
    OrvantisAudioProcessor processor;
    RecordingInfoLabel label (processor);
    // At 120 beats a minute a beat lasts 500 ms and a bar of four beats 2000 ms, so 8000 ms make
    // 4.0 bars.
    label.durationMs = 8000.0;
    label.loopDurationMs = 2000.0;
    label.tempo = 120.0;
    EXPECT_EQ (label.getText(), "Full: 4.0 bars  |  Loop: 1.0 bars");

    // Stopping replaces the 8000 ms set above with the length of the installed take, four beats or
    // 2000 ms.
    processor.installMasterTake (makeBuffer ({ { 60, 0.0, 4.0 } }), 120.0);
    label.stopRecording();
    EXPECT_NEAR (label.durationMs, 2000.0, 1.0);
}

TEST (AutoRecordSwitch, GeometryAt36By18AndNoChangeWithoutACallback)
{
    AutoRecordToggle toggle;
    toggle.setSize (36, 18);
    // With no callback attached the press is ignored, so the switch does not show a state that
    // nobody was told about.
    toggle.mouseDown (mouseAt (toggle, { 5, 5 }));
    EXPECT_FALSE (toggle.isOn);
    EXPECT_EQ (argbAt (render (toggle), 9, 9), 0xffffffffu) << "knob at (4, 4) while off";
    EXPECT_EQ (argbAt (render (toggle), 27, 9), 0xff5a5a5au);

    toggle.onToggle = [] (bool) {};
    toggle.mouseDown (mouseAt (toggle, { 5, 5 }));
    EXPECT_TRUE (toggle.isOn);
    EXPECT_EQ (argbAt (render (toggle), 27, 9), 0xffffffffu) << "knob at (22, 4) while on";
    EXPECT_EQ (argbAt (render (toggle), 9, 9), 0xffff8c00u);
}

TEST (HouseSymbol, ATinyAreaDrawsNothingAndABadgeDrawsTheHouse)
{
    const auto tiny = drawInto (8, 8, [] (juce::Graphics& g) { HouseIcon::draw (g, { 0, 0, 8, 8 }, juce::Colours::white, 1.4f); });
    // A faint trace is tolerated, hence a limit on alpha instead of a test for 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_LT (tiny.getPixelAt (x, y).getAlpha(), 0x40);

    const auto bounds = HouseIcon::createPath ({ 0, 0, 24, 24 }).getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 4.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 20.0f);
    EXPECT_NEAR (bounds.getWidth(), 0.96f * 16.0f, 1.0e-4f);

    const auto badge = drawInto (24, 24, [] (juce::Graphics& g) { HouseIcon::draw (g, { 0, 0, 24, 24 }, juce::Colours::white, 1.4f); });
    EXPECT_GT (badge.getPixelAt (12, 20).getAlpha(), 0x80) << "floor";
}

TEST (Separator, ReportsMovementInItsOwnMovingCoordinates)
{
    juce::Component owner;
    owner.setSize (400, 300);
    DraggableSeparator separator (DraggableSeparator::Orientation::vertical);
    owner.addAndMakeVisible (separator);
    separator.setBounds (200, 0, 4, 300);
    std::vector<int> deltas;

    // A position is compared with the last one seen, not with the press. The drag to 5 is
    // remembered, so the one to 6 reports 1 and not 4.
    separator.mouseDown (mouseAt (separator, { 2, 10 }));
    separator.mouseDrag (mouseAt (separator, { 5, 10 }));   // without a callback: only remembered
    separator.onDrag = [&] (int delta) { deltas.push_back (delta); separator.setTopLeftPosition (separator.getX() + delta, 0); };
    separator.mouseDrag (mouseAt (separator, { 6, 10 }));
    // The bar moved with the pointer: one more pixel of pointer movement lands on the same
    // position in the bar's new place.
    separator.mouseDrag (mouseAt (separator, { 6, 10 }));
    EXPECT_EQ (deltas, (std::vector<int> { 1, 0 }));

    DraggableSeparator horizontal (DraggableSeparator::Orientation::horizontal);
    horizontal.setSize (100, 4);
    horizontal.onDrag = [&] (int delta) { deltas.push_back (delta); };
    horizontal.mouseDown (mouseAt (horizontal, { 50, 1 }));
    // The pointer moves 30 px sideways, which a horizontal bar ignores because it follows y.
    horizontal.mouseDrag (mouseAt (horizontal, { 80, 1 }));
    EXPECT_EQ (deltas.back(), 0);
}

TEST (Separator, HoverLightsTheBar)
{
    DraggableSeparator separator (DraggableSeparator::Orientation::vertical);
    separator.setSize (4, 50);
    EXPECT_EQ (argbAt (render (separator), 2, 25), 0xff3a3a3au);
    separator.mouseEnter (mouseAt (separator, { 2, 2 }));
    EXPECT_EQ (argbAt (render (separator), 2, 25), 0xff808080u);
}

TEST (StatusStrip, LabelInsetAndTopLine)
{
    StatusBar bar;
    // The label is inset by 8 px on both sides. Width 10 would leave -6, which is held at 0; width
    // 300 leaves 284.
    bar.setSize (10, 16);
    EXPECT_EQ (bar.getLabel().getWidth(), 0);
    bar.setSize (300, 16);
    EXPECT_EQ (bar.getLabel().getBounds(), juce::Rectangle<int> (8, 0, 284, 16));
    EXPECT_EQ (argbAt (render (bar), 150, 8), 0xff1a1a1au);
    // Masking out the alpha compares the colour of the top line alone.
    EXPECT_EQ (argbAt (render (bar), 150, 0) & 0x00ffffffu, 0x003a3a3au);
}
