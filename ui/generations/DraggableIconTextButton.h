#pragma once

#include "ui/generations/IconTextButton.h"

#include <functional>

/** An icon button that is also a drag source: a press that moves more than 5 pixels becomes a
    drag (onDragStart) and no click follows its release. */
class DraggableIconTextButton : public IconTextButton
{
public:
    DraggableIconTextButton (const juce::String& text, const void* pngData, int pngSize);
    ~DraggableIconTextButton() override;

    std::function<void()> onDragStart;

    bool isDragging() const noexcept { return dragStarted; }

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableIconTextButton)
};
