/*
 * Builds the update notice, lays it out and controls its lifetime. show() creates the dialog,
 * gives its buttons their handlers, places it over the outermost component and then gives up
 * ownership. Not Now, Escape, dismiss() and Download all end in the same close action, which takes
 * the dialog off its parent, reports the version and queues the deletion. The constructor wires
 * only the change log, so a dialog made without show() has no close action.
 */
#include "ui/settings/UpdateNotificationDialog.h"

#include "ui/settings/UpdateChecker.h"
#include "ui/settings/WebPageOpener.h"

namespace
{
void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::uint32 colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
}

void styleButton (juce::TextButton& button, juce::Colour background, juce::uint32 text)
{
    button.setColour (juce::TextButton::buttonColourId, background);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (text));
}

juce::Component& outermostAncestor (juce::Component& component)
{
    // The notice is placed in this component's coordinates, so it can cover the whole window
    // rather than just the panel that asked for it.
    auto* top = &component;
    while (auto* up = top->getParentComponent())
        top = up;
    return *top;
}

/** Removes the dialog, tells the owner, and deletes the dialog after the current event. */
std::function<void()> makeCloseAction (UpdateNotificationDialog& dialog, std::function<void (const juce::String&)> onDismiss,
                                       const juce::String& latestVersion)
{
    // The SafePointer turns null when the dialog is deleted by someone else, so running the action
    // later does not touch a dead component.
    return [weak = juce::Component::SafePointer<UpdateNotificationDialog> (&dialog), onDismiss = std::move (onDismiss), latestVersion]
    {
        if (auto* shown = weak.getComponent())
            if (auto* parent = shown->getParentComponent())
                parent->removeChildComponent (shown);

        if (onDismiss != nullptr)
            onDismiss (latestVersion);

        // The action runs inside a click or key handler of the dialog itself; deleting at once
        // would destroy the button and the handler still executing. If two deletions are queued,
        // the second finds a null pointer and does nothing.
        juce::MessageManager::callAsync ([weak] { delete weak.getComponent(); });
    };
}
} // namespace

UpdateNotificationDialog::UpdateNotificationDialog (const juce::String& latestVersion, const juce::String& currentVersion)
{
    styleLabel (titleLabel, "Update Available", juce::Font (18.0f, juce::Font::bold), 0xffffffff);
    // The escaped bytes need fromUTF8, because juce::String's plain char constructor expects
    // ASCII.
    styleLabel (messageLabel, "Orvantis " + latestVersion + juce::String::fromUTF8 ("  \xe2\x80\x94  you have ") + currentVersion,
                juce::Font (14.0f), 0xffaaaaaa);
    styleLabel (detailLabel, "A new version of Orvantis is available for download.", juce::Font (14.0f), 0xffb0b0b0);

    styleButton (changelogButton, juce::Colours::transparentBlack, 0xff00b4d8);
    styleButton (notNowButton, juce::Colour (0xff3a3a3a), 0xffffffff);
    styleButton (downloadButton, juce::Colour (0xff3d85c6), 0xffffffff);
    // This handler does not close the notice, so the user can read the changes and still choose.
    changelogButton.onClick = [] { WebPageOpener::open (UpdateChecker::changelogUrl()); };
    // The look is set on the buttons alone; the labels keep the one they inherit from their
    // parents.
    for (auto* button : { &changelogButton, &notNowButton, &downloadButton })
        button->setLookAndFeel (&buttonLook);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &messageLabel, &detailLabel, &changelogButton, &notNowButton,
                                                                 &downloadButton })
        addAndMakeVisible (child);
}

UpdateNotificationDialog::~UpdateNotificationDialog() = default;

UpdateNotificationDialog* UpdateNotificationDialog::show (juce::Component* parent, const juce::String& latestVersion,
                                                          const juce::String& currentVersion,
                                                          std::function<void (const juce::String&)> onDismiss,
                                                          std::function<void()> onDownload)
{
    if (parent == nullptr)
        return nullptr;

    auto dialog = std::make_unique<UpdateNotificationDialog> (latestVersion, currentVersion);
    dialog->closeAction = makeCloseAction (*dialog, std::move (onDismiss), latestVersion);
    // Both handlers copy closeAction, so it must be set before them.
    dialog->notNowButton.onClick = [close = dialog->closeAction] { close(); };
    // Since this ends in close(), onDismiss also runs after a download, once the page was
    // requested and onDownload was called.
    dialog->downloadButton.onClick = [close = dialog->closeAction, onDownload = std::move (onDownload)]
    {
        WebPageOpener::open (UpdateChecker::downloadUrl());
        if (onDownload != nullptr)
            onDownload();
        close();
    };
    dialog->setSize (width, height);

    auto& top = outermostAncestor (*parent);
    // In a window of 650 by 450 the corner lands at (105, 135).
    dialog->setTopLeftPosition ((top.getWidth() - width) / 2, (top.getHeight() - height) / 2);

    // From here the dialog owns itself; its close action deletes it.
    auto* shown = dialog.release();
    // The dialog must be on a visible parent and want focus before grabKeyboardFocus can take
    // effect; without the focus, Escape would not reach keyPressed.
    top.addAndMakeVisible (shown);
    shown->setAlwaysOnTop (true);
    shown->toFront (false);
    shown->setWantsKeyboardFocus (true);
    shown->grabKeyboardFocus();
    return shown;
}

void UpdateNotificationDialog::dismiss()
{
    if (closeAction != nullptr)
        closeAction();
}

bool UpdateNotificationDialog::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves other keys, and Escape with a modifier, to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    dismiss();
    // The dialog still exists here, as the close action only queues its deletion.
    return true;
}

void UpdateNotificationDialog::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2a2a), 0.0f, juce::Colour (0xff1a1a1a), bounds.getHeight()));
    g.fillRoundedRectangle (bounds, 12.0f);

    // A stroke one pixel wide is centred on its path, so the half-pixel inset keeps it inside the
    // bounds; jmax stops a tiny component giving a negative size.
    const auto outline =
        juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (juce::Colour (0xff4a4a4a));
    g.drawRoundedRectangle (outline, 12.0f, 1.0f);
}

void UpdateNotificationDialog::resized()
{
    // At 440 by 180 the inner area is 392 by 148, and the text lines use 76 of that height. The
    // button row is cut from the bottom: 36 less 4 is 32, capped at 30, so it spans y 132 to 162.
    auto area = getLocalBounds().reduced (24, 16);
    titleLabel.setBounds (area.removeFromTop (28));
    messageLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    detailLabel.setBounds (area.removeFromTop (22));

    auto row = area.removeFromBottom (36).withTrimmedTop (4);
    row = row.withHeight (juce::jmin (30, row.getHeight()));
    // Buttons are taken from the right edge inwards: Download spans x 316 to 416, Not Now 218 to
    // 308 and Changelog 120 to 210.
    downloadButton.setBounds (row.removeFromRight (100));
    row.removeFromRight (8);
    notNowButton.setBounds (row.removeFromRight (90));
    row.removeFromRight (8);
    changelogButton.setBounds (row.removeFromRight (90));
}
