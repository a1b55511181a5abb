/*
 * Creates the header's controls inside the roll, stores the actions for them and places them from
 * left to right. Positions depend on which buttons are visible, so layOut has to run again after a
 * button is shown or hidden. showEditButtons reports when that is needed; hideFileButtons and
 * setChordButtonShown leave it to the caller.
 */
#include "ui/views/PianoRollHeaderButtons.h"

#include <BinaryData.h>

namespace
{
constexpr int controlHeight = 24;
constexpr int controlTop = 4;
constexpr int iconButtonWidth = 28;
// The button's width of 28 plus a gap of 4.
constexpr int iconButtonAdvance = 32;

// The image cache lets several headers share one decoded picture instead of decoding the same data
// for each roll.
juce::Image cachedIcon (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

PianoRollHeaderButtons::PianoRollHeaderButtons (juce::Component& roll)
{
    for (auto* button : { &zoomInButton, &zoomOutButton, &foldButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        roll.addAndMakeVisible (button);
    }
    zoomInButton.setTooltip ("Zoom in (show more detail)");
    zoomOutButton.setTooltip ("Zoom out (show more time)");
    foldButton.setTooltip ("Hide/show empty piano keys");

    dragHandle.setTooltip ("Drag loop region MIDI to DAW");
    roll.addAndMakeVisible (dragHandle);

    loadButton.icon = cachedIcon (BinaryData::icon_load_png, BinaryData::icon_load_pngSize);
    resetButton.icon = cachedIcon (BinaryData::icon_reset_png, BinaryData::icon_reset_pngSize);
    undoButton.icon = cachedIcon (BinaryData::icon_undo_png, BinaryData::icon_undo_pngSize);
    historyButton.icon = cachedIcon (BinaryData::history_png, BinaryData::history_pngSize);
    chordButton.icon = cachedIcon (BinaryData::icon_chord_segments_png, BinaryData::icon_chord_segments_pngSize);

    loadButton.setTooltip ("Load MIDI or audio file");
    resetButton.setTooltip ("Reset all deleted notes");
    undoButton.setTooltip ("Undo last note deletion");
    historyButton.setTooltip ("Show MIDI history (last 20 recordings)");
    chordButton.setTooltip ("Click: show/hide chords. Double-click: re-detect.");

    roll.addAndMakeVisible (loadButton);
    roll.addAndMakeVisible (historyButton);
    // addChildComponent leaves these three invisible, so layOut gives them no room until they are
    // shown.
    roll.addChildComponent (chordButton);
    roll.addChildComponent (resetButton);
    roll.addChildComponent (undoButton);
}

// Each button holds one action, and a second call replaces the first. A new Button value needs a
// case here and in get.
void PianoRollHeaderButtons::setAction (Button which, std::function<void()> action)
{
    switch (which)
    {
    case Button::fold:
        foldButton.onClick = std::move (action);
        return;
    case Button::zoomIn:
        zoomInButton.onClick = std::move (action);
        return;
    case Button::zoomOut:
        zoomOutButton.onClick = std::move (action);
        return;
    case Button::load:
        loadButton.onClick = std::move (action);
        return;
    case Button::history:
        historyButton.onClick = std::move (action);
        return;
    case Button::chord:
        chordButton.onClick = std::move (action);
        return;
    case Button::reset:
        resetButton.onClick = std::move (action);
        return;
    case Button::undo:
        undoButton.onClick = std::move (action);
        return;
    }
}

void PianoRollHeaderButtons::setChordDoubleClickAction (std::function<void()> action)
{
    chordButton.onDoubleClick = std::move (action);
}

// Fires when a drag starts on the handle, not on a click, which is why the handle has its own
// setter and no Button value.
void PianoRollHeaderButtons::setDragOutAction (std::function<void()> action)
{
    dragHandle.onDragStart = std::move (action);
}

// The fold button spans 4 to 45 and the handle 49 to 81, which puts the first icon at 85 after
// another gap of 4.
void PianoRollHeaderButtons::layOut (int width)
{
    foldButton.setBounds (4, controlTop, 41, controlHeight);
    dragHandle.setBounds (49, controlTop, 32, controlHeight);

    int x = 85;
    for (auto* button : { &loadButton, &historyButton, &chordButton, &resetButton, &undoButton })
    {
        button->setBounds (x, controlTop, iconButtonWidth, controlHeight);
        // A hidden button gets bounds too, but does not move x on, so the next one takes the same
        // place. With load and history visible at 85 and 117 and chord hidden, both chord and
        // reset are set to 149.
        if (button->isVisible())
            x += iconButtonAdvance;
    }

    // Counted from the right edge: at a width of 400, zoom out spans 344 to 368 and zoom in 372 to
    // 396, with 4 pixels left over.
    zoomOutButton.setBounds (width - 56, controlTop, controlHeight, controlHeight);
    zoomInButton.setBounds (width - 28, controlTop, controlHeight, controlHeight);
}

// Compares with the buttons' own visibility flags, so no second copy of the state can drift apart.
// isVisible ignores the parents, so the answer is also right while the roll itself is hidden.
bool PianoRollHeaderButtons::showEditButtons (bool showReset, bool showUndo)
{
    if (showReset == resetButton.isVisible() && showUndo == undoButton.isVisible())
        return false;

    resetButton.setVisible (showReset);
    undoButton.setVisible (showUndo);
    return true;
}

// After the next layOut, the remaining icons move left and start at 85.
void PianoRollHeaderButtons::hideFileButtons()
{
    loadButton.setVisible (false);
    historyButton.setVisible (false);
}

const juce::Component& PianoRollHeaderButtons::get (Button which) const
{
    switch (which)
    {
    case Button::fold:
        return foldButton;
    case Button::zoomIn:
        return zoomInButton;
    case Button::zoomOut:
        return zoomOutButton;
    case Button::load:
        return loadButton;
    case Button::history:
        return historyButton;
    case Button::chord:
        return chordButton;
    case Button::reset:
        return resetButton;
    case Button::undo:
        // Leaves the switch for the final return, so the function ends in a valid reference on
        // every path.
        break;
    }
    return undoButton;
}
