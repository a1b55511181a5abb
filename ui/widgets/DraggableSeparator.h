#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A thin bar the user drags to share space between two neighbours. It only reports how far it
    was dragged; the owner decides what moves and applies its own limits. */
class DraggableSeparator : public juce::Component
{
public:
    enum class Orientation
    {
        vertical = 0,   ///< a vertical bar, dragged sideways (x deltas)
        horizontal = 1  ///< a horizontal bar, dragged up and down (y deltas)
    };

    explicit DraggableSeparator (Orientation);
    ~DraggableSeparator() override;

    /** Called on every drag event with the pointer's movement since the last event, in pixels.
        Positions are taken in the separator's own coordinates, so a bar that its owner moves
        along with the pointer reports only the movement beyond the move. */
    std::function<void (int delta)> onDrag;

    Orientation getOrientation() const noexcept { return orientation; }
    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int coordinateOf (const juce::MouseEvent&) const;

    const Orientation orientation;
    int lastDragPosition = 0;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableSeparator)
};
