#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** A help callout: it dims its owner and shows a dark box with an orange frame, the help text,
    an optional row of links and a close button, under (or, without room, above) the control the
    help is about, with a small pointer towards it. It closes on the close button, a click outside
    the box and Escape, by removing itself from its parent: its owner keeps it for next time. */
class OrvantisHelpOverlay : public juce::Component
{
public:
    OrvantisHelpOverlay();
    ~OrvantisHelpOverlay() override;

    /** Shows the callout over the whole of `owner`, pointing at `target`. A `contentHeight`
        below 1 asks for the default 520-pixel text area. Links are (text, address) pairs. */
    void showFor (juce::Component& owner, juce::Component* target, const juce::String& text, int contentHeight = 0,
                  const std::vector<std::pair<juce::String, juce::URL>>& links = {}, juce::Colour linkColour = juce::Colour (0xff00b4d8));

    /** Removes the overlay from its parent; it stays alive. */
    void close();

    juce::String helpText;
    juce::TextButton closeButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    std::vector<std::unique_ptr<juce::HyperlinkButton>> links;
    juce::Component::SafePointer<juce::Component> targetComponent;
    juce::Rectangle<int> calloutBounds;
    juce::Path pointerPath;
    int contentHeight = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    /** Where the help text is drawn: inside the box, clear of the close button. */
    juce::Rectangle<int> getTextArea() const;

    /** The close button's left edge from the box's right edge, and the room kept left of it. */
    static constexpr int closeButtonInset = 28;
    static constexpr int closeButtonGap = 4;

    void layoutCallout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisHelpOverlay)
};
