#include "ui/settings/UpdateNotificationDialog.h"

UpdateNotificationDialog::UpdateNotificationDialog (const juce::String& latest, const juce::String& current,
                                                    std::function<void (const juce::String&)> dismissed)
    : latestVersion (latest),
      currentVersion (current),
      onDismiss (std::move (dismissed))
{
    notNowButton.onClick = [this] { dismiss(); };
    addAndMakeVisible (notNowButton);
}

UpdateNotificationDialog::~UpdateNotificationDialog() = default;

UpdateNotificationDialog* UpdateNotificationDialog::show (juce::Component* parent, const juce::String& latestVersion,
                                                          const juce::String& currentVersion,
                                                          std::function<void (const juce::String&)> onDismiss, std::function<void()>)
{
    if (parent == nullptr)
        return nullptr;

    auto* dialog = new UpdateNotificationDialog (latestVersion, currentVersion, std::move (onDismiss));
    dialog->setAlwaysOnTop (true);
    parent->addAndMakeVisible (dialog);
    dialog->setBounds (
        parent->getLocalBounds().withSizeKeepingCentre (juce::jmin (360, parent->getWidth()), juce::jmin (120, parent->getHeight())));
    return dialog;
}

juce::String UpdateNotificationDialog::getMessage() const
{
    return "Version " + latestVersion + " is available (you have " + currentVersion + ").";
}

void UpdateNotificationDialog::dismiss()
{
    setVisible (false);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (onDismiss)
        onDismiss (latestVersion);

    // Deleted once the click that got here has unwound; an owner that went first took it along.
    juce::MessageManager::callAsync ([dialog = juce::Component::SafePointer<juce::Component> (this)] { delete dialog.getComponent(); });
}

void UpdateNotificationDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
    g.setColour (juce::Colour (0xffff8c00));
    g.drawRect (getLocalBounds());
    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (getMessage(), getLocalBounds().reduced (12).withTrimmedBottom (36), juce::Justification::centred, 2);
}

void UpdateNotificationDialog::resized()
{
    notNowButton.setBounds (getLocalBounds().removeFromBottom (40).withSizeKeepingCentre (90, 26));
}
