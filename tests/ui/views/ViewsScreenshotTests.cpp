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
using Mods = juce::ModifierKeys;

/** The master panel's roll in the real window, at the size the window gives it, and the
    mouse and keyboard steps a user takes on it. */
struct ShownRoll
{
    juce::Image shoot (const juce::String& name) { return shown.shoot (roll, "PianoRoll-" + name); }

    /** A header control of the roll, as the mouse finds it among the roll's children. */
    juce::Component& headerButton (PianoRoll::HeaderButton which)
    {
        const auto& wanted = roll.getHeaderButton (which);
        for (auto* child : roll.getChildren())
            if (child == &wanted)
                return *child;
        ADD_FAILURE() << "no such header control";
        return roll;
    }

    void clickHeader (PianoRoll::HeaderButton which) { ShownEditor::click (headerButton (which)); }

    juce::MouseEvent at (juce::Point<float> p, int mods = Mods::leftButtonModifier)
    {
        return mouseAt (area(), p.roundToInt(), Mods (mods));
    }

    /** Presses at `from`, drags to `to` and releases there, in the note area's pixels. */
    void drag (juce::Point<float> from, juce::Point<float> to, int mods = 0)
    {
        area().mouseDown (at (from, Mods::leftButtonModifier | mods));
        area().mouseDrag (at (to, Mods::leftButtonModifier | mods));
        area().mouseUp (at (to, mods));
    }

    /** Clicks a note where it is drawn (shift adds it to the selection), then waits until its
        click flash has faded, as the roll's own timer ends it. */
    void clickNote (int index, int mods = 0)
    {
        const auto where = pointOnNote (index);
        area().mouseDown (at (where, Mods::leftButtonModifier | mods));
        area().mouseUp (at (where, mods));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return roll.getFlashNoteIndex() < 0; })) << "the note's flash ends";
    }

    /** A point inside the note as drawn, half way along it (its start may lie on a chord
        boundary, which a press there would drag): the first row there that hits it. */
    juce::Point<float> pointOnNote (int index)
    {
        const auto& note = roll.getModel().getNotes()[index];
        const auto x = roll.timeToX (note.startTime + note.duration / 2.0);
        for (int y = 14; y < area().getHeight(); ++y)
            if (roll.findNoteIndexAtPosition ({ x, (float) y }) == index)
                return { x, (float) y + 1.0f };
        ADD_FAILURE() << "note " << index << " is not drawn";
        return {};
    }

    /** Types `key` into the note area, which has the keyboard focus after a click. */
    bool type (const juce::KeyPress& key) { return area().keyPressed (key); }

    PianoRollContent& area() { return roll.getNoteArea(); }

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
        // A click on REC, then a phrase played into the host's input.
        ShownRoll recording;
        auto& master = recording.shown.master();
        ShownEditor::click (master.getRecordButton());
        ASSERT_TRUE (master.getRecordButton().isRecording);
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
    auto& roll = phrase.roll;
    phrase.shown.dropPhrase ("chords3.mid");
    const auto fourBars = phrase.shoot ("four-bars");
    EXPECT_EQ (roll.getPixelsPerSecond(), (roll.getWidth() - 45.0 - 20.0) / 8.0);
    EXPECT_EQ (at (fourBars, 45 + 2, 2 + 32).getRed(), 0xff) << "the start marker";

    // Two notes clicked and deleted with the Delete key, two others clicked into the selection.
    phrase.clickNote (3);
    phrase.clickNote (4, Mods::shiftModifier);
    EXPECT_TRUE (phrase.type (juce::KeyPress (juce::KeyPress::deleteKey)));
    phrase.clickNote (10);
    phrase.clickNote (11, Mods::shiftModifier);
    phrase.shoot ("hidden-and-selected-notes");
    EXPECT_EQ (roll.getModel().getNumDeleted(), 2);
    EXPECT_EQ (roll.getModel().getSelection().size(), 2);
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::undo).isVisible());
    EXPECT_EQ (roll.getHeaderButton (PianoRoll::HeaderButton::undo).getX(), 85 + 4 * 32) << "load, history, chord, reset, undo";

    // Reset brings the notes back, Escape clears the selection, the two markers are dragged to
    // 2 s and 6 s, and the mouse rests on the chord boundary there.
    phrase.clickHeader (PianoRoll::HeaderButton::reset);
    EXPECT_EQ (roll.getModel().getNumDeleted(), 0);
    EXPECT_TRUE (phrase.type (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (roll.getModel().getSelection().isEmpty());
    phrase.drag ({ roll.timeToX (0.0) + 1.0f, 5.0f }, { roll.timeToX (2.0), 5.0f });
    phrase.drag ({ roll.timeToX (8.0) - 1.0f, 5.0f }, { roll.timeToX (6.0), 5.0f });
    EXPECT_NEAR (roll.getModel().getLoopStart(), 2.0, 1.0e-9);
    EXPECT_NEAR (roll.getModel().getLoopEnd(), 6.0, 1.0e-9);
    // The lane follows the loop: the window detects the chords of the two looped bars again.
    const auto& segments = roll.getModel().getChordSegments();
    ASSERT_EQ (segments.size(), 2u);
    EXPECT_NEAR (segments.front().startTime, 2.0, 1.0e-9);
    phrase.area().mouseMove (phrase.at ({ roll.timeToX (segments.front().endTime), 60.0f }, 0));
    EXPECT_EQ (phrase.area().getGestures().getHoveredChordBoundary(), 0);
    phrase.shoot ("loop-and-chord-lane");
    EXPECT_TRUE (roll.isChordLaneShown());

    // A right-click in the strip gives the whole clip back (and its chords), the chord icon
    // hides the lane, two clicks on + zoom in, and Play runs the master's playhead to a tenth
    // of the clip.
    phrase.area().mouseExit (phrase.at ({ 1.0f, 1.0f }, 0));
    phrase.area().mouseDown (phrase.at ({ roll.timeToX (4.0), 5.0f }, Mods::rightButtonModifier));
    phrase.area().mouseUp (phrase.at ({ roll.timeToX (4.0), 5.0f }, 0));
    EXPECT_EQ (roll.getModel().getLoopStart(), 0.0);
    EXPECT_EQ (roll.getModel().getLoopEnd(), 8.0);
    phrase.clickHeader (PianoRoll::HeaderButton::chord);
    EXPECT_FALSE (roll.isChordLaneShown());
    const auto fit = roll.getPixelsPerSecond();
    phrase.clickHeader (PianoRoll::HeaderButton::zoomIn);
    phrase.clickHeader (PianoRoll::HeaderButton::zoomIn);
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), fit * 1.5 * 1.5);
    ShownEditor::click (phrase.shown.master().getPlayStopButton());
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            phrase.shown.driver.processBlock();
            return roll.getShownPlayheadProgress() >= 0.1f;
        }));
    phrase.shoot ("zoomed-with-playhead");
    EXPECT_TRUE (roll.getViewport().isHorizontalScrollBarShown());
    EXPECT_LT (roll.getShownPlayheadProgress(), 0.2f);
    ShownEditor::click (phrase.shown.master().getPlayStopButton());
    EXPECT_TRUE (runMessageLoopUntil (
        [&]
        {
            phrase.shown.driver.processBlock();
            return roll.getShownPlayheadProgress() < 0.0f;
        }))
        << "Stop hides the playhead";

    // Two clicks on - bring the whole clip back into view, and Fold shows the used rows only.
    phrase.clickHeader (PianoRoll::HeaderButton::zoomOut);
    phrase.clickHeader (PianoRoll::HeaderButton::zoomOut);
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), fit);
    phrase.clickHeader (PianoRoll::HeaderButton::fold);
    phrase.shoot ("folded");
    EXPECT_EQ (roll.getFoldButtonText(), "Unfd");
    EXPECT_FALSE (roll.getViewport().isHorizontalScrollBarShown());
    EXPECT_FALSE (roll.isChordLaneShown());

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

        // A click on the roll's history button opens the overlay over the window; the mouse then
        // rests on the second card, or arms the trash with a first click.
        ShownRoll window;
        auto& shown = window.shown;
        window.clickHeader (PianoRoll::HeaderButton::history);
        auto* overlay = shown.master().getHistoryOverlay();
        ASSERT_NE (overlay, nullptr);
        ASSERT_EQ (overlay->getParentComponent(), shown.editor.get());
        if (count == 20)
        {
            const auto trash = overlay->trashBounds.getCentre();
            overlay->mouseMove (mouseAt (*overlay, trash, {}));
            overlay->mouseDown (mouseAt (*overlay, trash));
            overlay->mouseUp (mouseAt (*overlay, trash, {}));
            EXPECT_TRUE (overlay->trashArmed);
        }
        else if (count > 1)
        {
            overlay->mouseMove (mouseAt (*overlay, overlay->entryBounds[1].getCentre(), {}));
            EXPECT_EQ (overlay->hoveredIndex, 1);
        }

        const auto image = shown.shoot (*shown.editor, "MidiHistoryOverlay-" + juce::String (count) + "-entries");
        const auto firstCard = overlay->entryBounds[0];
        EXPECT_EQ (at (image, firstCard.getCentreX(), firstCard.getY()), juce::Colour (0xffff8c00)) << "the newest card's outline";
    }
}
