#pragma once

#include "ui/views/DragHandleButton.h"
#include "ui/views/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The controls in a piano roll's header: fold, the drag handle, the load, history, chord,
    reset and undo icons (the hidden ones give up their place), zoom out and in at the right.
    They are children of the roll itself; this class makes, lays out and shows them, and hands
    their clicks to the actions the roll sets. Message thread only. */
class PianoRollHeaderButtons
{
public:
    enum class Button
    {
        fold,
        zoomIn,
        zoomOut,
        load,
        history,
        chord,
        reset,
        undo
    };

    /** Makes the controls children of `roll` (chord, reset and undo hidden). */
    explicit PianoRollHeaderButtons (juce::Component& roll);

    /** What a click on `which` does. */
    void setAction (Button which, std::function<void()> action);
    void setChordDoubleClickAction (std::function<void()> action);
    void setDragOutAction (std::function<void()> action);

    /** Places the controls in a header `width` pixels wide. */
    void layOut (int width);

    /** Shows reset and undo as asked; true when either changed, so the header needs laying out. */
    bool showEditButtons (bool showReset, bool showUndo);

    /** Hides the load and history buttons. */
    void hideFileButtons();

    void setChordButtonShown (bool shown) { chordButton.setVisible (shown); }

    /** "Fold", or "Unfd" while folded. */
    void showFolded (bool folded) { foldButton.setButtonText (folded ? "Unfd" : "Fold"); }
    juce::String getFoldButtonText() const { return foldButton.getButtonText(); }

    const juce::Component& get (Button which) const;
    const DragHandleButton& getDragHandle() const noexcept { return dragHandle; }

private:
    juce::TextButton zoomInButton { "+" };
    juce::TextButton zoomOutButton { "-" };
    juce::TextButton foldButton { "Fold" };
    DragHandleButton dragHandle;
    IconButton loadButton, resetButton, undoButton, historyButton;
    IconButton chordButton;

    JUCE_DECLARE_NON_COPYABLE (PianoRollHeaderButtons)
};
