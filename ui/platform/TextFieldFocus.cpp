#include "ui/platform/TextFieldFocus.h"

#include "ui/platform/NativeInputFocus.h"

TextFieldFocus::TextFieldFocus (juce::Component& windowToWatch) : window (windowToWatch)
{
    window.addMouseListener (this, true);
    window.addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TextFieldFocus::~TextFieldFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeKeyListener (this);
    window.removeMouseListener (this);

    if (auto* peer = window.getPeer(); peer != nullptr && fieldHasHadFocus)
        NativeInputFocus::giveBack (*peer);
}

juce::TextEditor* TextFieldFocus::editableFieldHolding (juce::Component* component) const
{
    for (auto* c = component; c != nullptr && c != &window; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            return window.isParentOf (editor) && ! editor->isReadOnly() && editor->isEnabled() ? editor : nullptr;
    return nullptr;
}

bool TextFieldFocus::pointerIsOverWindow() const
{
    return window.isShowing() && window.getScreenBounds().contains (juce::Desktop::getMousePosition());
}

void TextFieldFocus::mouseDown (const juce::MouseEvent& event)
{
    // Every click is a new choice: a field, or something that is not one. A click beside the
    // field ends its typing even where the click takes no focus, so the host's keys reach the
    // host again.
    const juce::Component::SafePointer<juce::TextEditor> previous = field;
    clicked = event.eventComponent;
    field = editableFieldHolding (event.eventComponent);
    tookFocusBack = false;
    if (previous != nullptr && field == nullptr && previous->hasKeyboardFocus (true))
        previous->giveAwayKeyboardFocus();
}

bool TextFieldFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The tab key moves the focus on from a field on purpose.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        field = nullptr;
    return false;
}

void TextFieldFocus::globalFocusChanged (juce::Component* focused)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    if (auto* chosen = editableFieldHolding (focused))
    {
        // The framework gave the focus back to the field that had it before a click elsewhere.
        const auto clickChoseIt = clicked == nullptr || clicked == chosen || clicked->isParentOf (chosen);
        if (chosen != field.getComponent() && ! clickChoseIt)
        {
            chosen->giveAwayKeyboardFocus();
            return;
        }

        field = chosen;
        fieldHasHadFocus = true;
        NativeInputFocus::take (*peer);
        return;
    }

    if (field != nullptr && field->isShowing())
    {
        // The window got the focus back after the click's round trip through the host's window,
        // and the framework gave it to what had it before the click.
        const auto insideWindow =
            focused != nullptr && (focused == &window || window.isParentOf (focused) || focused->isParentOf (&window));
        if (insideWindow)
        {
            field->grabKeyboardFocus();
            return;
        }

        // The host's window manager gave the host's window the focus for the same click.
        if (focused == nullptr && ! tookFocusBack && pointerIsOverWindow() && NativeInputFocus::isWithHostWindow (*peer))
        {
            tookFocusBack = true;
            NativeInputFocus::take (*peer);
        }
        return;
    }

    if (fieldHasHadFocus)
    {
        fieldHasHadFocus = false;
        NativeInputFocus::giveBack (*peer);
    }
}
