#include "ui/ai/ProviderWindowAlerts.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

namespace
{
/** The alerts shown and not yet dismissed (message thread only). */
juce::Array<juce::Component::SafePointer<juce::AlertWindow>>& openAlerts()
{
    static juce::Array<juce::Component::SafePointer<juce::AlertWindow>> alerts;
    return alerts;
}
} // namespace

std::unique_ptr<juce::AlertWindow> ProviderWindowAlerts::make (juce::LookAndFeel& look, juce::MessageBoxIconType icon,
                                                               const juce::String& title, const juce::String& message)
{
    // The look builds it, as it builds the framework's own message boxes: one "OK" on Return.
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (title, message, "OK", {}, {}, icon, 1, nullptr));
    alert->setLookAndFeel (&look);
    alert->setAlwaysOnTop (true);
    return alert;
}

void ProviderWindowAlerts::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // The alert carries its own look: it may outlive the window that opened it.
    auto look = std::make_shared<OrvantisLookAndFeel>();
    auto* alert = make (*look, icon, title, message).release();
    openAlerts().removeIf ([] (const auto& shown) { return shown == nullptr; });
    openAlerts().add (alert);
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [alert, look] (int)
                                {
                                    alert->setLookAndFeel (nullptr);
                                    delete alert;
                                }),
                            false);
}

void ProviderWindowAlerts::dismissOpenAlerts()
{
    // Each one's modal callback deletes it.
    for (auto& shown : openAlerts())
        if (auto* alert = shown.getComponent())
        {
            alert->setVisible (false);
            alert->exitModalState (0);
        }

    openAlerts().clear();
}

void ProviderWindowAlerts::confirm (const juce::String& title, const juce::String& message, juce::Component* associated,
                                    std::function<void (bool)> onResult)
{
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, associated,
                                             juce::ModalCallbackFunction::create ([onResult] (int result) { onResult (result == 1); }));
}
