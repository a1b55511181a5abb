#include "ui/ai/ProviderWindowAlerts.h"

std::unique_ptr<juce::AlertWindow> ProviderWindowAlerts::make (juce::LookAndFeel& look, juce::MessageBoxIconType icon,
                                                               const juce::String& title, const juce::String& message)
{
    auto alert = std::make_unique<juce::AlertWindow> (title, message, icon);
    alert->setLookAndFeel (&look);
    alert->setAlwaysOnTop (true);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    return alert;
}

void ProviderWindowAlerts::show (juce::LookAndFeel& look, juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message)
{
    auto* alert = make (look, icon, title, message).release();
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [alert] (int)
                                {
                                    alert->setLookAndFeel (nullptr);
                                    delete alert;
                                }),
                            false);
}

void ProviderWindowAlerts::confirm (const juce::String& title, const juce::String& message, juce::Component* associated,
                                    std::function<void (bool)> onResult)
{
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, associated,
                                             juce::ModalCallbackFunction::create ([onResult] (int result) { onResult (result == 1); }));
}
