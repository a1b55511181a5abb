/*
 * Supplies the real boxes behind SettingsDialogs. Each function returns at once, and whatever must
 * outlive the call is held by the callback that ends it.
 */
#include "ui/settings/SettingsDialogs.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

#include <memory>

namespace
{
void showThemedAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // Shared because the alert is still on screen after this function returns; the callback's copy
    // keeps the theme alive until then.
    auto theme = std::make_shared<OrvantisLookAndFeel>();
    auto* window = theme->createAlertWindow (title, message, "OK", {}, {}, icon, 1, nullptr);
    window->setAlwaysOnTop (true);

    // The window goes before its theme: the callback deletes it, and the theme leaves with the callback.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, theme] (int) { delete window; }), false);
}

void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)
{
    // The box reports 1 for OK and 0 for Cancel.
    juce::NativeMessageBox::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, title, message, nullptr,
        juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result) { answer (result == 1); }));
}

void chooseOneFile (const juce::String& title, const juce::File& start, const juce::String& patterns, bool forSaving,
                    std::function<void (const juce::File&)> chosen)
{
    // The chooser lives until it has answered: its own callback holds it.
    auto chooser = std::make_shared<juce::FileChooser> (title, start, patterns);
    // Without the flag for multiple selection there is at most one result, which getResult()
    // gives, or an empty file on cancel.
    const auto flags = (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
        | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (flags,
                          [chooser, chosen = std::move (chosen)] (const juce::FileChooser& finished) { chosen (finished.getResult()); });
}
} // namespace

SettingsDialogs SettingsDialogs::platformDialogs()
{
    // The order must match the struct's members: alert, confirm, chooseFile.
    return { showThemedAlert, askOkCancel, chooseOneFile };
}
