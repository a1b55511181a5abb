#include "ui/UiTestSupport.h"
#include "ViewsTestSupport.h"

#include "core/processor/PluginProcessor.h"
#include "settings/SettingsManager.h"
#include "ui/views/MidiHistoryOverlay.h"
#include "ui/views/Thumbnail.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The master panel's roll at the size it has in the window. */
struct ShownRoll
{
    ShownRoll() { roll.setSize (900, 300); }

    juce::Image shoot (const juce::String& name)
    {
        auto image = render (roll);
        save (image, "PianoRoll-" + name);
        return image;
    }

    PianoRoll roll;
};

juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

/** The editor's ground under an overlay, as the user sees it dimmed. */
struct WindowBackdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff232323)); }
};

std::vector<PianoRoll::ChordSegment> chordsOfFourBars()
{
    return { { "C", 0.0, 2.0, 0.9f, 0, "Major" }, { "Am", 2.0, 4.0, 0.8f, 9, "Minor" },
             { "F", 4.0, 6.0, 0.85f, 5, "Major" }, { "G7", 6.0, 8.0, 0.7f, 7, "Dom7" } };
}
} // namespace

TEST (ViewsScreenshots, PianoRollStates)
{
    {
        ShownRoll empty;
        empty.roll.setEmptyStateText ("Capture first. Judge later.");
        const auto image = empty.shoot ("empty");
        EXPECT_EQ (at (image, 450, 2), juce::Colour (0xff2a2a2a)) << "the header";
        EXPECT_EQ (at (image, 600, 250), juce::Colour (0xff1a1a1a)) << "the note area's ground";
        EXPECT_FALSE (empty.roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible());
    }

    {
        OrvantisAudioProcessor processor;
        ShownRoll recording;
        recording.roll.setProcessor (&processor);
        recording.roll.startRecording();
        const auto notes = phraseOfBars (2);
        processor.installMasterTake (makeBuffer (notes), 120.0);
        recording.roll.setMidiData (processor.copyMasterTake(), 44100.0, 4.0, 120.0);
        const auto image = recording.shoot ("recording");
        EXPECT_DOUBLE_EQ (recording.roll.getRecordingViewSeconds(), 16.0);
        const auto cursorX = 45 + juce::roundToInt (recording.roll.timeToX (processor.getRecordingEngine().getLengthSeconds()));
        EXPECT_EQ (at (image, cursorX, 200), juce::Colour (0xffff0000)) << "the recording cursor";
    }

    ShownRoll phrase;
    phrase.roll.setMidiData (makeBuffer (phraseOfBars (4)), 44100.0, 8.0, 120.0);
    const auto fourBars = phrase.shoot ("four-bars");
    EXPECT_EQ (phrase.roll.getPixelsPerSecond(), (855.0 - 20.0) / 8.0);
    EXPECT_EQ (at (fourBars, 45 + 2, 2 + 32).getRed(), 0xff) << "the start marker";

    phrase.roll.getModel().selectNote (3);
    phrase.roll.getModel().selectNote (4);
    phrase.roll.deleteSelection();
    phrase.roll.getModel().selectNote (10);
    phrase.roll.getModel().selectNote (11);
    phrase.shoot ("hidden-and-selected-notes");
    EXPECT_TRUE (phrase.roll.getHeaderButton (PianoRoll::HeaderButton::undo).isVisible());
    EXPECT_EQ (phrase.roll.getHeaderButton (PianoRoll::HeaderButton::undo).getX(), 85 + 4 * 32) << "load, history, chord, reset, undo";

    phrase.roll.resetDeletions();
    phrase.roll.getModel().clearSelection();
    phrase.roll.getModel().setLoop (2.0, 6.0);
    phrase.roll.getModel().setChordSegments (chordsOfFourBars());
    phrase.roll.setChordLaneShown (true);
    phrase.roll.getNoteArea().setHoveredChordBoundary (1);
    phrase.shoot ("loop-and-chord-lane");

    phrase.roll.setChordLaneShown (false);
    phrase.roll.getModel().setLoop (0.0, 8.0);
    phrase.roll.zoomIn();
    phrase.roll.zoomIn();
    phrase.roll.setShownPlayheadProgress (0.1f);
    phrase.shoot ("zoomed-with-playhead");
    EXPECT_TRUE (phrase.roll.getViewport().isHorizontalScrollBarShown());
    phrase.roll.setShownPlayheadProgress (-1.0f);

    phrase.roll.zoomToFit();
    phrase.roll.toggleFold();
    phrase.shoot ("folded");
    EXPECT_EQ (phrase.roll.getFoldButtonText(), "Unfd");

    ShownRoll dropping;
    dropping.roll.fileDragEnter ({ "/home/user/Music/groove idea.mid" }, 10, 10);
    const auto over = dropping.shoot ("file-drag-over");
    int dashed = 0;
    for (int y = 10; y < 290; ++y)
        dashed += at (over, 4, y) == juce::Colour (0xffff8c00) ? 1 : 0;
    EXPECT_GT (dashed, 150) << "the dashed frame, over the keyboard";
    EXPECT_NE (at (over, 600, 250), juce::Colour (0xff1a1a1a)) << "the note area is tinted too";
}

TEST (ViewsScreenshots, ThumbnailWithLoopAndPlayhead)
{
    Thumbnail thumbnail;
    thumbnail.setSize (150, 80);
    thumbnail.setMidiBuffer (makeBuffer (phraseOfBars (4)), 44100.0, 120.0);
    thumbnail.loopStart = 2.0;
    thumbnail.loopEnd = 6.0;
    thumbnail.playheadProgress = 0.4f;
    const auto image = render (thumbnail);
    save (image, "Thumbnail-loop-and-playhead");
    EXPECT_EQ (image.getWidth(), 150);
    EXPECT_GT (at (image, 60, 2).getBrightness(), 0.95f) << "the playhead's core at 0.4 of the inner width";
}

TEST (ViewsScreenshots, HistoryOverlayWithOneSixAndTwentyEntries)
{
    for (const auto count : { 1, 6, 20 })
    {
        {
            auto* settings = SettingsManager::getInstance();
            const juce::ScopedLock lock (settings->getLock());
            settings->getConfigData().getDynamicObject()->setProperty ("midiHistory", juce::Array<juce::var>());
        }
        writeHistory (count);

        WindowBackdrop window;
        window.setSize (900, 600);
        MidiHistoryOverlay overlay;
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        overlay.loadAllMidiData();
        overlay.resized();
        if (count > 1)
            overlay.hoveredIndex = 1;
        if (count == 20)
            overlay.trashArmed = true;

        const auto image = render (window);
        save (image, "MidiHistoryOverlay-" + juce::String (count) + "-entries");
        const auto firstCard = overlay.entryBounds[0];
        EXPECT_EQ (at (image, firstCard.getCentreX(), firstCard.getY()), juce::Colour (0xffff8c00)) << "the newest card's outline";
    }
}
