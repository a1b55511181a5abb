#pragma once

#include "ui/settings/TintedButtonLook.h"
#include "ui/settings/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** The About page of the settings window: the product's name and logo, the build's version and
    time, the web site, the credits, and a status panel in which the user checks for a newer
    version and, once one is found, downloads it or opens its change log.

    The check uses a checker of the page's own; closing the page cancels it, so no result of a
    running check reaches a closed page. Message thread only. */
class AboutTabContent : public juce::Component
{
public:
    AboutTabContent();
    ~AboutTabContent() override;

    /** What "Check for Updates" and "Retry" do: shows "Checking for updates..." and starts a
        check whose result fills the status panel. */
    void startUpdateCheck();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getBuildTimeLabel() noexcept { return buildTimeLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::HyperlinkButton& getLinkButton() noexcept { return linkButton; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::TextButton& getChangelogButton() noexcept { return changelogButton; }
    UpdateChecker& getUpdateChecker() noexcept { return *checker; }
    juce::Rectangle<int> getStatusPanelBounds() const noexcept { return statusPanel; }
    bool isUpdateFound() const noexcept { return updateFound; }
    bool hasCheckFailed() const noexcept { return checkFailed; }
    bool hasLogo() const noexcept { return logo.isValid(); }

    /** "Version 1.1.6-1a2b3c4d": the build's version, and its revision when it has one. */
    static juce::String versionText();

    /** "Built: 2026-12-08 09:24:38". */
    static juce::String buildTimeText();

    /** The web site's address as the link shows it (without "https://"). */
    static juce::String websiteDisplayText();

private:
    void showResult (const UpdateChecker::Result&);
    void showStatus (const juce::String& text, juce::uint32 colour);

    juce::Image logo;
    juce::Label titleLabel, tagLineLabel, versionLabel, buildTimeLabel, creditsLabel;
    juce::HyperlinkButton linkButton;
    juce::Label statusLabel;
    // Before the buttons that use it, so it outlives them.
    TintedButtonLook buttonLook;
    juce::TextButton checkButton { "Check for Updates" }, changelogButton { "Changelog" };
    juce::Rectangle<int> statusPanel;
    bool updateFound = false, checkFailed = false;
    std::unique_ptr<UpdateChecker> checker;
    std::shared_ptr<std::atomic<bool>> destroyed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutTabContent)
};
