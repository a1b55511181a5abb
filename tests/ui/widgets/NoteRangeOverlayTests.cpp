/*
 * Drives the note range picker with mouse, key and button events and checks the notes, the preset
 * index and what reaches the apply callback. Layout and interaction tests share a fixture that
 * shows the picker over an 800 by 600 parent and records the applied triple. Drags and preset
 * clicks change only the picker's own state; the callback runs once the picker is confirmed.
 * Button clicks are queued, so they take effect when the messages are run. The last two tests
 * cover the stored range that labels itself and builds a picker.
 */
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/master/TranscriptionNoteRange.h"
#include "ui/widgets/NoteRangeOverlay.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using namespace orvantis::test;

namespace
{
// An initializer_list does not own its elements. These lists live for the whole program, so the
// tables and tuples below can copy them without the elements going away.
const std::initializer_list<NoteRangeOverlay::Preset> masterPresets { { "Bass", 12, 59 }, { "Mid", 60, 83 }, { "Full", 12, 120 } };
const std::initializer_list<NoteRangeOverlay::Preset> onePreset { { "Only", 12, 120 } };
const std::initializer_list<NoteRangeOverlay::Preset> melodyPresets {
    { "Low", 36, 60 }, { "Mid", 48, 72 }, { "High", 60, 84 }, { "Wide", 36, 84 }
};

/** A window-sized parent with a picker shown over it; remembers what the picker applied. */
struct ShownPicker
{
    explicit ShownPicker (int low = 12, int high = 120, int preset = 2,
                          std::initializer_list<NoteRangeOverlay::Preset> presets = masterPresets, bool withAnchor = false)
        : overlay (
            low, high, preset, nullptr, [this] (int l, int h, int p) { applied = std::make_tuple (l, h, p); }, presets)
    {
        parent.setSize (800, 600);
        anchor.setBounds (100, 200, 80, 24);
        parent.addAndMakeVisible (anchor);
        overlay.showOverlay (&parent, withAnchor ? &anchor : nullptr);
    }

    // The x of 140 is the middle of the 280 px wide panel. The y comes from the current layout, so
    // the overlay has to be shown first.
    juce::Point<int> atNote (int note) const { return { overlay.getPanelBounds().getX() + 140, (int) overlay.noteToY (note) }; }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        overlay.mouseDown (mouseAt (overlay, from));
        overlay.mouseDrag (mouseAt (overlay, to));
        overlay.mouseUp (mouseAt (overlay, to, {}));
    }

    // The overlay is declared last and so destroyed first: its parent, its anchor and the optional
    // its callback writes to outlive it.
    juce::Component parent;
    juce::Component anchor;
    std::optional<std::tuple<int, int, int>> applied;
    NoteRangeOverlay overlay;
};
} // namespace

TEST (NoteRangeOverlay, NamesNotesWithMiddleCAsC3)
{
    // The octave is the note divided by 12, minus 2: 60 gives 5 - 2 = 3 and 11 gives 0 - 2 = -2.
    // The remainder picks the name, so 90 = 7 * 12 + 6 is F#5.
    const std::pair<int, const char*> cases[] = {
        { 60, "C3" },  { 12, "C-1" }, { 0, "C-2" },  { 59, "B2" }, { 120, "C8" },
        { 127, "G8" }, { 11, "B-2" }, { 61, "C#3" }, { 83, "B4" }, { 90, "F#5" },
    };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (NoteRangeOverlay::midiNoteToName (note), juce::String (name)) << note;
}

TEST (NoteRangeOverlay, BringsStoredValuesIntoRange)
{
    struct Case
    {
        int low, high, preset;
        std::initializer_list<NoteRangeOverlay::Preset> presets;
        int expectedLow, expectedHigh, expectedPreset;
    };

    // Notes and index are corrected separately. With -5 and 200 the notes become 0 and 127 while
    // index 0 stays, although that preset spans 12 to 59.
    const Case cases[] = {
        { 12, 120, 2, masterPresets, 12, 120, 2 },                                            // as stored
        { 48, 72, 1, melodyPresets, 48, 72, 1 },     { 48, 72, 4, melodyPresets, 48, 72, 4 }, // the custom range of four presets
        { 48, 72, 5, melodyPresets, 48, 72, 4 },                                              // outside 0..4 reads as custom
        { 48, 72, -1, melodyPresets, 48, 72, 4 },    { 48, 72, 9, masterPresets, 48, 72, 3 }, // three presets: custom is 3
        { -5, 200, 0, masterPresets, 0, 127, 0 },                                             // notes limited to 0..127
        { 90, 30, 3, masterPresets, 30, 90, 3 },                                              // a reversed pair is put in order
        { 60, 65, 3, masterPresets, 60, 65, 3 },                                              // narrower than an octave, as stored
        { 125, 127, 3, masterPresets, 125, 127, 3 }, { 0, 0, 3, masterPresets, 0, 0, 3 },
    };

    for (const auto& c : cases)
    {
        NoteRangeOverlay overlay (c.low, c.high, c.preset, nullptr, {}, c.presets);
        EXPECT_EQ (overlay.getLowNote(), c.expectedLow) << c.low << " " << c.high;
        EXPECT_EQ (overlay.getHighNote(), c.expectedHigh) << c.low << " " << c.high;
        EXPECT_EQ (overlay.getPresetIndex(), c.expectedPreset) << c.preset;
    }
}

TEST (NoteRangeOverlay, KeepsAtMostFourPresetsAndSelectsTheStoredOne)
{
    // The fifth entry is dropped without an error. The shared radio group makes switching one
    // button on switch its siblings off.
    NoteRangeOverlay five (12, 120, 1, nullptr, {}, { { "A", 1, 20 }, { "B", 2, 30 }, { "C", 3, 40 }, { "D", 4, 50 }, { "E", 5, 60 } });
    EXPECT_EQ (five.getNumPresets(), 4);
    EXPECT_TRUE (five.getPresetButton (1).getToggleState());
    EXPECT_FALSE (five.getPresetButton (0).getToggleState());
    EXPECT_EQ (five.getPresetButton (0).getRadioGroupId(), NoteRangeOverlay::presetRadioGroup);

    // Index 3 is the custom range here. It has no button, so none may be lit.
    NoteRangeOverlay custom (40, 90, 3, nullptr, {}, masterPresets);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (custom.getPresetButton (i).getToggleState()) << i;
}

TEST (NoteRangeOverlay, PresetButtonsShareOneRow)
{
    // The row is 280 - 2 * 20 = 240 px wide with gaps of 5. Three buttons share 230, which gives
    // 76 in whole pixels; four share 225, which gives 56; one takes all 240.
    const std::tuple<std::initializer_list<NoteRangeOverlay::Preset>, int> cases[] = {
        { masterPresets, 76 },
        { melodyPresets, 56 },
        { onePreset, 240 },
    };

    for (const auto& [presets, width] : cases)
    {
        ShownPicker picker (12, 120, 0, presets);
        const auto panel = picker.overlay.getPanelBounds();
        for (int i = 0; i < picker.overlay.getNumPresets(); ++i)
        {
            const auto bounds = picker.overlay.getPresetButton (i).getBounds();
            EXPECT_EQ (bounds, juce::Rectangle<int> (panel.getX() + 20 + i * (width + 5), panel.getY() + 45, width, 28)) << i;
        }
    }
}

TEST (NoteRangeOverlay, CoversItsParentAndPlacesThePanel)
{
    // Without an anchor the panel is centred in the parent less a 40 px border: x is 40 + 220 =
    // 260 and y is 40 + 70 = 110.
    ShownPicker centred;
    EXPECT_EQ (centred.overlay.getParentComponent(), &centred.parent);
    EXPECT_EQ (centred.overlay.getBounds(), centred.parent.getLocalBounds());
    EXPECT_EQ (centred.overlay.getPanelBounds(), juce::Rectangle<int> (40 + (720 - 280) / 2, 40 + (520 - 380) / 2, 280, 380));
    EXPECT_EQ (centred.overlay.getDoneButton().getBounds().getPosition(),
               centred.overlay.getPanelBounds().getPosition() + juce::Point<int> (100, 335));

    // The panel starts 10 px right of the anchor, 100 + 80 + 10 = 190, and 50 px above its top,
    // 200 - 50 = 150.
    ShownPicker anchored (12, 120, 2, masterPresets, true);
    EXPECT_EQ (anchored.overlay.getPanelBounds().getPosition(), juce::Point<int> (190, 150));

    // Near the right edge the panel keeps 10 px to the border; an anchor high up puts it at y 10.
    anchored.anchor.setBounds (700, 30, 80, 24);
    // The anchor moved after the picker was shown, so the layout is run again by hand.
    anchored.overlay.resized();
    EXPECT_EQ (anchored.overlay.getPanelBounds().getPosition(), juce::Point<int> (800 - 290, 10));

    // A window resized while the picker is open stays covered.
    centred.parent.setSize (1000, 700);
    EXPECT_EQ (centred.overlay.getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));

    NoteRangeOverlay orphan (12, 120, 2, nullptr, {}, masterPresets);
    orphan.showOverlay (nullptr, nullptr);
    EXPECT_EQ (orphan.getParentComponent(), nullptr);
}

TEST (NoteRangeOverlay, HandlesStayAnOctaveApartAndOnTheStrip)
{
    {
        // The low handle stops at 72 - 12 = 60. Dragging also turns preset 2 into the custom index
        // 3, so no preset button stays lit.
        ShownPicker picker (48, 72, 2);
        picker.drag (picker.atNote (48), picker.atNote (100)); // low dragged above high
        EXPECT_EQ (picker.overlay.getLowNote(), 60);
        EXPECT_EQ (picker.overlay.getPresetIndex(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (picker.overlay.getPresetButton (i).getToggleState());
    }
    {
        ShownPicker picker (48, 72, 1);
        picker.drag (picker.atNote (72), picker.atNote (12)); // high dragged to the bottom
        EXPECT_EQ (picker.overlay.getHighNote(), 60);
    }
    {
        // Both drags end beyond the strip, so the handles stop at its ends, 120 and 12. Stored
        // values may reach further, from 0 to 127.
        ShownPicker picker (48, 72, 1);
        picker.drag (picker.atNote (72), picker.atNote (72) - juce::Point<int> (0, 400));
        EXPECT_EQ (picker.overlay.getHighNote(), 120);
        picker.drag (picker.atNote (48), { picker.atNote (48).x, 599 });
        EXPECT_EQ (picker.overlay.getLowNote(), 12);
    }
    {
        // A range narrower than an octave opens as stored; the first drag brings the octave back.
        ShownPicker picker (60, 65, 3);
        EXPECT_EQ (picker.overlay.getHighNote(), 65);
        // The handles are only five notes apart, and the press has to take the upper one. A high
        // note of 67 would be too close, so it becomes 60 + 12 = 72.
        picker.drag (picker.atNote (65), picker.atNote (67));
        EXPECT_EQ (picker.overlay.getLowNote(), 60);
        EXPECT_EQ (picker.overlay.getHighNote(), 72);
    }
    {
        // A press beside the handles drags nothing.
        ShownPicker picker (48, 72, 1);
        picker.drag (picker.atNote (90), picker.atNote (110));
        EXPECT_EQ (picker.overlay.getHighNote(), 72);
        // Had the press counted as a drag, the index would now be 3.
        EXPECT_EQ (picker.overlay.getPresetIndex(), 1);
    }
}

TEST (NoteRangeOverlay, TheHandlesShowTheDragCursor)
{
    ShownPicker picker (48, 72, 1);
    // The cursor follows the position without a press. Note 60 lies midway between the handles at
    // 48 and 72, clear of both.
    picker.overlay.mouseMove (mouseAt (picker.overlay, picker.atNote (72)));
    EXPECT_EQ (picker.overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    picker.overlay.mouseMove (mouseAt (picker.overlay, picker.atNote (60)));
    EXPECT_EQ (picker.overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (NoteRangeOverlay, DoneAndOutsideClicksApplyWhileCloseAndEscapeDiscard)
{
    {
        ShownPicker picker (48, 72, 1);
        picker.drag (picker.atNote (48), picker.atNote (40));
        // The panel starts at (260, 110), so this point is on the overlay but outside the panel,
        // and the press alone confirms.
        picker.overlay.mouseDown (mouseAt (picker.overlay, { 5, 5 }));
        ASSERT_TRUE (picker.applied.has_value());
        EXPECT_EQ (*picker.applied, std::make_tuple (40, 72, 3));
        EXPECT_EQ (picker.overlay.getParentComponent(), nullptr);
    }
    {
        ShownPicker picker (48, 72, 1);
        // triggerClick posts a message; until the queue is run the notes are still 48 and 72.
        picker.overlay.getPresetButton (0).triggerClick();
        runPendingMessages();
        EXPECT_FALSE (picker.applied.has_value()); // a preset alone applies nothing yet
        EXPECT_EQ (picker.overlay.getLowNote(), 12);
        EXPECT_EQ (picker.overlay.getHighNote(), 59);
        picker.overlay.getDoneButton().triggerClick();
        runPendingMessages();
        ASSERT_TRUE (picker.applied.has_value());
        EXPECT_EQ (*picker.applied, std::make_tuple (12, 59, 0));
        EXPECT_EQ (picker.overlay.getParentComponent(), nullptr);
    }
    {
        ShownPicker picker (60, 65, 3);
        picker.overlay.getDoneButton().triggerClick();
        runPendingMessages();
        ASSERT_TRUE (picker.applied.has_value());
        EXPECT_EQ (*picker.applied, std::make_tuple (60, 65, 3)) << "a narrow stored range is saved back unchanged";
    }
    {
        ShownPicker picker;
        picker.overlay.getCloseButton().triggerClick();
        runPendingMessages();
        EXPECT_FALSE (picker.applied.has_value());
        EXPECT_EQ (picker.overlay.getParentComponent(), nullptr);
    }
    {
        ShownPicker picker;
        // A modifier makes it a different key press, so the picker stays open. The refused keys
        // come first because plain Escape removes the picker from its parent.
        EXPECT_FALSE (picker.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_EQ (picker.overlay.getParentComponent(), &picker.parent);
        EXPECT_FALSE (picker.overlay.keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (picker.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (picker.applied.has_value());
        EXPECT_EQ (picker.overlay.getParentComponent(), nullptr);
    }
}

TEST (NoteRangeOverlay, AnOwnerMayReleaseThePickerFromItsApplyCallback)
{
    juce::Component parent;
    parent.setSize (800, 600);
    std::unique_ptr<NoteRangeOverlay> owned;
    int calls = 0;
    // The callback destroys the overlay from inside the overlay's own click handling, so nothing
    // that runs after the callback may touch the overlay's members.
    owned = std::make_unique<NoteRangeOverlay> (
        12, 120, 2, nullptr,
        [&] (int, int, int)
        {
            ++calls;
            owned.reset();
        },
        masterPresets);
    owned->showOverlay (&parent, nullptr);
    owned->getDoneButton().triggerClick();
    runPendingMessages();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (owned, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (TranscriptionNoteRange, ButtonTextNamesThePresetAndItsNotes)
{
    // The fields are index, low and high. Indexes 0 to 2 show the preset's notes and ignore the
    // stored ones, so { 1, 12, 120 } reads C3 - B4. Index 3 shows its own notes, and the unknown 7
    // and -1 fall back to 12 to 120.
    const std::pair<TranscriptionNoteRange, const char*> cases[] = {
        { { 0, 12, 120 }, "Bass (C-1 - B2)" },   { { 1, 12, 120 }, "Mid (C3 - B4)" },    { { 2, 30, 40 }, "Full (C-1 - C8)" },
        { { 3, 40, 90 }, "Custom (E1 - F#5)" },  { { 7, 40, 90 }, "Custom (C-1 - C8)" }, // an index the panel does not know
        { { -1, 40, 90 }, "Custom (C-1 - C8)" },
    };

    for (const auto& [range, text] : cases)
        EXPECT_EQ (range.buttonText(), juce::String::fromUTF8 (text)) << range.presetIndex;
}

TEST (TranscriptionNoteRange, OpensThePickerOnItsRangeAndReturnsTheConfirmedOne)
{
    const TranscriptionNoteRange stored { 3, 40, 90 };
    std::optional<TranscriptionNoteRange> confirmed;
    auto overlay = stored.makeOverlay (nullptr, [&] (const TranscriptionNoteRange& range) { confirmed = range; });

    EXPECT_EQ (overlay->getNumPresets(), 3);
    EXPECT_EQ (overlay->getLowNote(), 40);
    EXPECT_EQ (overlay->getHighNote(), 90);
    EXPECT_EQ (overlay->getPresetIndex(), 3);

    juce::Component parent;
    parent.setSize (600, 500);
    overlay->showOverlay (&parent, nullptr);
    // Both clicks are queued and handled in this order by the single run below: the preset sets 60
    // to 83, then Done confirms it.
    overlay->getPresetButton (1).triggerClick();
    overlay->getDoneButton().triggerClick();
    runPendingMessages();
    ASSERT_TRUE (confirmed.has_value());
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ (*confirmed, (TranscriptionNoteRange { 1, 60, 83 }));
}
