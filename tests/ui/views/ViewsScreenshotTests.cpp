#include "ViewsTestSupport.h"
#include "helpers/TestHome.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/master/LeftPanel.h"
#include "ui/widgets/RecordButton.h"

#include "core/processor/PluginProcessor.h"
#include "settings/SettingsManager.h"
#include "ui/views/MidiHistoryOverlay.h"
#include "ui/views/Thumbnail.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The master panel's roll in the real window, at the size the window gives it. */
struct ShownRoll
{
    juce::Image shoot (const juce::String& name) { return shown.shoot (roll, "PianoRoll-" + name); }

    ShownEditor shown;
    PianoRoll& roll = shown.master().getPianoRoll();
};

juce::Colour at (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

} // namespace

TEST (ViewsScreenshots, PianoRollStates)
{
    {
        ShownRoll empty;
        const auto image = empty.shoot ("empty");
        const auto w = empty.roll.getWidth(), h = empty.roll.getHeight();
        EXPECT_EQ (at (image, w / 2, 2), juce::Colour (0xff2a2a2a)) << "the header";
        EXPECT_EQ (at (image, w - 30, h - 10), juce::Colour (0xff1a1a1a)) << "the note area's ground";
        EXPECT_FALSE (empty.roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible());
    }

    {
        // REC, then a phrase played into the host's input.
        ShownRoll recording;
        auto& master = recording.shown.master();
        master.getRecordButton().isRecording = true;
        master.getRecordButton().onToggle (true);
        recording.shown.processor.handleUpdateNowIfNeeded();
        const auto notes = makeBuffer (phraseOfBars (2));
        const int block = 512;
        for (int b = 0; b < 44100 * 3 / block; ++b)
        {
            juce::MidiBuffer input;
            for (const auto m : notes)
                if (m.samplePosition >= b * block && m.samplePosition < (b + 1) * block)
                    input.addEvent (m.getMessage(), m.samplePosition - b * block);
            recording.shown.driver.processBlock (input);
        }
        master.timerCallback();
        const auto image = recording.shoot ("recording");
        EXPECT_TRUE (recording.roll.isRecording());
        EXPECT_DOUBLE_EQ (recording.roll.getRecordingViewSeconds(), 16.0);
        const auto cursorX =
            45 + juce::roundToInt (recording.roll.timeToX (recording.shown.processor.getRecordingEngine().getLengthSeconds()));
        EXPECT_EQ (at (image, cursorX, recording.roll.getHeight() - 20), juce::Colour (0xffff0000)) << "the recording cursor";
    }

    // A four-bar chord phrase dropped on the roll: the window detects and shows its chords.
    ShownRoll phrase;
    phrase.shown.dropPhrase ("chords3.mid");
    const auto fourBars = phrase.shoot ("four-bars");
    EXPECT_EQ (phrase.roll.getPixelsPerSecond(), (phrase.roll.getWidth() - 45.0 - 20.0) / 8.0);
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
    phrase.roll.getNoteArea().setHoveredChordBoundary (1);
    phrase.shoot ("loop-and-chord-lane");
    EXPECT_TRUE (phrase.roll.isChordLaneShown());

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
    const auto h = dropping.roll.getHeight();
    int dashed = 0;
    for (int y = 10; y < h - 10; ++y)
        dashed += at (over, 4, y) == juce::Colour (0xffff8c00) ? 1 : 0;
    EXPECT_GT (dashed, (h - 20) / 2) << "the dashed frame, over the keyboard";
    EXPECT_NE (at (over, dropping.roll.getWidth() - 30, h - 10), juce::Colour (0xff1a1a1a)) << "the note area is tinted too";
}

TEST (ViewsScreenshots, ThumbnailWithLoopAndPlayhead)
{
    // A real result playing in the window's table: its thumbnail with the loop and the playhead.
    ShownEditor shown;
    shown.dropPhrase ("melody3.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "melodyvariationy" }));
    shown.settleRows();
    auto& row = *shown.table().getRow (0);
    clickAt (row, row.getPlayArea().getCentre());
    auto& thumbnail = row.getThumbnail();
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            shown.driver.processBlock();
            return thumbnail.playheadProgress >= 0.4f;
        }));
    const auto image = shown.shoot (thumbnail, "Thumbnail-loop-and-playhead");
    EXPECT_EQ (image.getWidth(), thumbnail.getWidth());
    const auto x = juce::roundToInt (thumbnail.playheadProgress * (float) thumbnail.getWidth());
    float brightest = 0.0f;
    for (int dx = -2; dx <= 2; ++dx)
        brightest = juce::jmax (brightest, at (image, x + dx, 2).getBrightness());
    EXPECT_GT (brightest, 0.95f) << "the playhead's core where the playback stands";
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

        // The roll's history button opens the overlay over the window.
        ShownEditor shown;
        shown.master().showMidiHistoryOverlay();
        auto* overlay = shown.master().getHistoryOverlay();
        ASSERT_NE (overlay, nullptr);
        ASSERT_EQ (overlay->getParentComponent(), shown.editor.get());
        if (count > 1)
            overlay->hoveredIndex = 1;
        if (count == 20)
            overlay->trashArmed = true;
        overlay->repaint();

        const auto image = shown.shoot (*shown.editor, "MidiHistoryOverlay-" + juce::String (count) + "-entries");
        const auto firstCard = overlay->entryBounds[0];
        EXPECT_EQ (at (image, firstCard.getCentreX(), firstCard.getY()), juce::Colour (0xffff8c00)) << "the newest card's outline";
    }
}
