#pragma once

#include "ui/settings/TintedButtonLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The notice that a newer version has been published, laid over the window as an always-on-top
    child of its outermost component: the versions, the change log, "Not Now" and the download.
    It owns itself from show() until it closes (Not Now, Escape or Download), and is deleted once
    the click or key that closed it has returned. Message thread only. */
class UpdateNotificationDialog : public juce::Component
{
public:
    UpdateNotificationDialog (const juce::String& latestVersion, const juce::String& currentVersion);
    ~UpdateNotificationDialog() override;

    /** Lays the notice over the outermost ancestor of `parent`, centred, with the keyboard focus.
        Closing it calls `onDismiss` with `latestVersion`; Download opens the download page and
        calls `onDownload` first. With no parent nothing is shown and nullptr comes back. */
    static UpdateNotificationDialog* show (juce::Component* parent, const juce::String& latestVersion, const juce::String& currentVersion,
                                           std::function<void (const juce::String&)> onDismiss, std::function<void()> onDownload);

    /** The line with the two versions. */
    juce::String getMessage() const { return messageLabel.getText(); }

    /** Closes the notice as "Not Now" does. */
    void dismiss();

    juce::TextButton& getChangelogButton() noexcept { return changelogButton; }
    juce::TextButton& getNotNowButton() noexcept { return notNowButton; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    static constexpr int width = 440, height = 180;

private:
    juce::Label titleLabel, messageLabel, detailLabel;
    // Before the buttons that use it, so it outlives them.
    TintedButtonLook buttonLook;
    juce::TextButton changelogButton { "Changelog" }, notNowButton { "Not Now" }, downloadButton { "Download" };
    std::function<void()> closeAction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotificationDialog)
};
