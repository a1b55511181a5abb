#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lets a producer type into the text fields of a plug-in window that a host embeds.

    A click on a field in a host's window makes the window system move the keyboard focus to the
    host's window and back: the framework then hands it to the component that had it before the
    click (or to the window itself), so the field never gets its caret, and the host may keep it
    for its own window. While a field holds the focus this keeps it there and takes the window
    system's focus for the window; once no field holds it, the host gets the window system's focus
    back, so its own keys (the space bar) reach it again.

    Watches one window (the plug-in's editor) and every field inside it; runs on the message
    thread. */
class TextFieldFocus : private juce::FocusChangeListener, private juce::MouseListener, private juce::KeyListener
{
public:
    explicit TextFieldFocus (juce::Component& windowToWatch);
    ~TextFieldFocus() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** The field of the window that can be typed into and holds `component`, or null. */
    juce::TextEditor* editableFieldHolding (juce::Component* component) const;
    bool pointerIsOverWindow() const;

    juce::Component& window;
    /** The field a producer chose last, by a click or by the focus it took; null once they
        chose anything else. */
    juce::Component::SafePointer<juce::TextEditor> field;
    juce::Component::SafePointer<juce::Component> clicked; ///< where the last click landed
    bool fieldHasHadFocus = false;
    /** The window system's focus is taken back once per choice of a field, so a host that
        insists on keeping it never gets into a tug of war with the window. */
    bool tookFocusBack = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldFocus)
};
