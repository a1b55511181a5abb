#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Stands where the create-from-scratch overlay opens, until that overlay is built: a caption
    and a close button. The master panel opens it in place of its tabs and closes it again. */
class CreateOverlayPlaceholder : public juce::Component
{
public:
    CreateOverlayPlaceholder();
    ~CreateOverlayPlaceholder() override;

    /** Called by the close button and by Escape. */
    std::function<void()> onClose;

    int getPreferredHeight() const noexcept { return 160; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateOverlayPlaceholder)
};
