#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The notice of a newer version over the editor, reduced to its text and "Not Now" until the
    dialog itself is built. */
class UpdateNotificationDialog : public juce::Component
{
public:
    UpdateNotificationDialog (const juce::String& latestVersion, const juce::String& currentVersion,
                              std::function<void (const juce::String&)> onDismiss);
    ~UpdateNotificationDialog() override;

    /** Shows the notice over `parent`, which owns it from then on; "Not Now" removes it and
        calls `onDismiss` with the latest version. */
    static UpdateNotificationDialog* show (juce::Component* parent, const juce::String& latestVersion, const juce::String& currentVersion,
                                           std::function<void (const juce::String&)> onDismiss, std::function<void()> onDownload);

    juce::String getMessage() const;
    void dismiss();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String latestVersion, currentVersion;
    std::function<void (const juce::String&)> onDismiss;
    juce::TextButton notNowButton { "Not Now" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotificationDialog)
};
