#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "helpers/TestPhraseFiles.h"
#include "tests/ui/settings/XErrorTolerance.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"
#include "ui/master/ArrowIndicator.h"
#include "ui/master/LeftPanel.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/views/InputChordSegmenter.h"
#include "ui/views/PianoRoll.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr juce::uint32 windowBackground = 0xff232323;

void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The master's "Test" button clicked, and the menu it opens as the screen shows it: the popup
    window the click puts on the desktop, drawn by the window's theme. The menu is closed again. */
juce::Image openedTestMenu (ShownEditor& shown)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getNumComponents();
    // A window that is not on the screen takes no pointer, so the button is clicked as its
    // keyboard or accessibility click does it, which runs the same onClick.
    shown.master().getTestMidiButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() > before; })) << "the menu opens";
    juce::Image image;
    if (desktop.getNumComponents() > before)
        if (auto* menu = desktop.getComponent (desktop.getNumComponents() - 1))
            image = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() == before; })) << "the menu closes";
    return image;
}
} // namespace

TEST (MasterPartsScreenshots, TestMenuItemsDisabledAndEnabled)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the popup menu (the test command runs under xvfb-run)";

    // No phrase folder chosen yet: every phrase of the menu is greyed.
    tolerateRefusedWindowHints();
    ShownEditor shown;
    const auto disabled = openedTestMenu (shown);
    ASSERT_TRUE (disabled.isValid()) << "the click opens the menu";
    save (disabled, "TestMidiMenu-no-folder-all-disabled");

    // A folder holding every phrase but one: the phrases there are offered.
    const auto folder = home().getChildFile ("phrases");
    ASSERT_TRUE (writeTestPhrases (folder));
    folder.getChildFile ("Assets/MIDI/drums3.mid").deleteFile();
    setSetting ({}, "testMidiFolder", folder.getFullPathName());
    const auto enabled = openedTestMenu (shown);
    ASSERT_TRUE (enabled.isValid());
    save (enabled, "TestMidiMenu-folder-set-one-missing");

    EXPECT_EQ (disabled.getHeight(), enabled.getHeight());
    EXPECT_GE (enabled.getHeight(), 12 * 20);
}

TEST (MasterPartsScreenshots, ArrowIndicatorBetweenRollAndTabs)
{
    // The strip as the window shows it between the roll and the tabs, with 8 pixels around it.
    ShownEditor shown;
    auto& arrow = shown.master().getArrowIndicator();
    const auto area = shown.editor->getLocalArea (&arrow, arrow.getLocalBounds()).expanded (8);
    const auto image = shown.editor->createComponentSnapshot (area, true, 1.0f);
    save (image, "ArrowIndicator-strip");

    const auto centre = arrow.getWidth() / 2;
    EXPECT_EQ (image.getPixelAt (8 + centre, 8 + 8), juce::Colour (ArrowIndicator::arrowColour));
    EXPECT_EQ (image.getPixelAt (8 + centre, 8 + 16), juce::Colour (ArrowIndicator::arrowColour));
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (windowBackground));
}

TEST (MasterPartsScreenshots, TheHeaderWhereTheTranscriptionControlsStayHidden)
{
    // The transcriber's sliders, scale selector and note-range button are built with the master
    // panel but hidden on every layout (the plug-in has no audio input yet), so the user sees
    // the header without them: this is that header, from the window at its default size.
    ShownEditor shown;
    auto& master = shown.master();
    juce::Array<juce::Component*> controls;
    juce::TextButton* noteRangeButton = nullptr;
    for (auto* child : master.getChildren())
    {
        if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            controls.add (child);
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText().startsWith ("Full ("))
            noteRangeButton = button;
    }
    ASSERT_NE (noteRangeButton, nullptr);
    controls.add (noteRangeButton);
    EXPECT_GE (controls.size(), 5) << "three sliders, the scale selector and the note-range button";

    const auto header = juce::Rectangle<int> (0, 0, master.getWidth(), master.getPianoRoll().getY());
    const auto image = master.createComponentSnapshot (header, true, 1.0f);
    save (image, "LeftPanel-header-transcription-controls-hidden");
    EXPECT_EQ (image.getWidth(), 450);
    for (auto* control : controls)
        EXPECT_FALSE (control->isVisible()) << control->getName();
    EXPECT_EQ (noteRangeButton->getButtonText(), "Full (C-1 - C8)");
    EXPECT_EQ (image.getPixelAt (header.getWidth() - 100, header.getHeight() / 2 + 10), juce::Colour (windowBackground))
        << "the column the scale row would take shows the panel's ground";
}

TEST (MasterPartsScreenshots, DetectedChordsInTheRollsChordLane)
{
    // Four bars of chords under a short melody, dropped on the window's roll as a MIDI file.
    auto notes = fourBarChordProgression();
    for (const auto& note : std::vector<FixtureNote> { { 72, 0.0, 1.0 }, { 76, 1.0, 1.0 }, { 79, 2.0, 2.0 } })
        notes.push_back (note);
    const auto file = home().getChildFile ("chords under a melody.mid");
    ASSERT_TRUE (writeMidiFile (file, notes));

    ShownEditor shown;
    auto& roll = shown.master().getPianoRoll();
    roll.filesDropped ({ file.getFullPathName() }, 100, 100);
    runPendingMessages();

    const auto result = InputChordSegmenter::run (roll, 120.0);
    ASSERT_TRUE (result.isChordInput);
    juce::StringArray names;
    for (const auto& segment : roll.getModel().getChordSegments())
        names.add (segment.name);
    EXPECT_EQ (names.joinIntoString (" "), "Cmaj Am Fmaj Gmaj");

    const auto image = shown.shoot (roll, "InputChordSegmenter-detected-chord-lane");
    EXPECT_EQ (image.getWidth(), 394) << "the roll's width in the window at its default size";
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible());
}
