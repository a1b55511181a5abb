/*
 * Drives the About page with clicks and a running message loop, and reads the outcome from its
 * labels, buttons, bounds and the number of requests a local server received. A click starts a
 * check and disables the check button; the answer arrives through the message loop, which enables
 * the button again, and the tests wait for that. The same button then checks again, retries or
 * opens the download, depending on the last answer. The closing tests destroy the page, directly
 * or with its settings content, while a request is open, and look in the log for the cancelled
 * check.
 */
#include "../../UiTestSupport.h"
#include "UpdateTestSupport.h"
#include "core/engines/BackgroundJobs.h"
#include "helpers/EventDeadline.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "ui/settings/AboutTabContent.h"
#include "ui/settings/BuildInfo.h"
#include "ui/settings/SettingsContent.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/WebPageOpener.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr int pageWidth = aboutPageWidth, pageHeight = aboutPageHeight;

/** A user's click on the check button (the click runs before this returns). */
void clickCheckButton (AboutTabContent& tab)
{
    auto& button = tab.getCheckButton();
    clickAt (button, button.getLocalBounds().getCentre());
}

// Collects the addresses given to WebPageOpener while it lives, in call order. The installed
// function captures this object's address, so the object must stay where it was built; the
// destructor replaces that function with an empty one, so no dangling pointer stays behind.
struct OpenedPages
{
    OpenedPages()
    {
        WebPageOpener::replaceForTesting ([this] (const juce::String& url) { urls.add (url); });
    }
    ~OpenedPages() { WebPageOpener::replaceForTesting ({}); }

    juce::StringArray urls;
};

/** An About page at the settings window's size, checking against a server on 127.0.0.1. */
struct Page
{
    Page() { tab.setSize (pageWidth, pageHeight); }

    /** Clicks the check button and waits for the check's answer. */
    void clickCheckAndWait()
    {
        clickCheckButton (tab);
        // Works because the click has already disabled the button when clickCheckButton returns;
        // were it still enabled, this wait would end before the check had an answer.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.getCheckButton().isEnabled(); }));
    }

    juce::uint32 statusColour() { return tab.getStatusLabel().findColour (juce::Label::textColourId).getARGB(); }

    // Declared before the tab, so it is built first and destroyed last: a check the tab still runs
    // never outlives its server.
    UpdateServer server;
    AboutTabContent tab;
};
} // namespace

TEST (AboutPage, ShowsTheBuildAndStartsNoCheckOfItsOwn)
{
    Page page;
    auto& tab = page.tab;
    const auto revision = BuildInfo::revision();
    // The revision is appended after a hyphen, and left out altogether when the build does not
    // know it.
    EXPECT_EQ (tab.getVersionLabel().getText(),
               "Version " + BuildInfo::versionDescription() + (revision == "unknown" ? "" : "-" + revision));
    EXPECT_TRUE (BuildInfo::versionDescription().startsWith (ORVANTIS_VERSION_STRING));
    EXPECT_TRUE (revision == "unknown" || revision.containsOnly ("0123456789abcdef")) << revision;

    const auto built = tab.getBuildTimeLabel().getText();
    ASSERT_TRUE (built.startsWith ("Built: ")) << built;
    const auto stamp = built.fromFirstOccurrenceOf ("Built: ", false, false);
    // 19 characters of which 14 are digits leave five separators, as a four-digit year and five
    // two-digit fields would.
    EXPECT_EQ (stamp.length(), 19) << stamp;
    EXPECT_EQ (stamp.retainCharacters ("0123456789").length(), 14) << stamp;

    EXPECT_TRUE (tab.hasLogo());
    EXPECT_EQ (tab.getLinkButton().getButtonText(), juce::String (ORVANTIS_WEBSITE_URL).fromFirstOccurrenceOf ("://", false, false));
    EXPECT_TRUE (tab.getStatusLabel().getText().isEmpty());
    EXPECT_FALSE (tab.getChangelogButton().isVisible());
    EXPECT_EQ (tab.getCheckButton().getButtonText(), "Check for Updates");

    const auto panel = tab.getStatusPanelBounds();
    // The panel keeps 16 pixels free on both sides, hence the 32. The button ends 12 pixels inside
    // the panel's right edge and starts 6 below its top (228 + 6 = 234).
    EXPECT_EQ (panel, juce::Rectangle<int> (16, 228, pageWidth - 32, 42));
    EXPECT_EQ (tab.getCheckButton().getBounds(), juce::Rectangle<int> (panel.getRight() - 12 - 140, 234, 140, 28));

    // Lets anything the constructor may have posted run first; without this, a check queued at
    // start-up could go unnoticed by the count below.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (page.server.http.requestCount(), 0);
}

TEST (AboutPage, UpToDateLetsTheUserCheckAgain)
{
    Page page;
    // The same version as this build, so neither an update nor a failure may be reported.
    page.server.publishVersion ("1.1.6");
    page.clickCheckAndWait();

    EXPECT_EQ (page.tab.getStatusLabel().getText(), "You are up to date");
    EXPECT_EQ (page.statusColour(), 0xff4caf50u);
    EXPECT_EQ (page.tab.getCheckButton().getButtonText(), "Check for Updates");
    EXPECT_FALSE (page.tab.isUpdateFound());
    EXPECT_FALSE (page.tab.hasCheckFailed());

    // The second click must reach the server again: a remembered answer would leave the count at
    // 1.
    page.clickCheckAndWait();
    EXPECT_EQ (page.server.http.requestCount(), 2);
}

TEST (AboutPage, ANewerVersionTurnsTheButtonIntoTheDownloadAndShowsTheChangelog)
{
    // Declared before the page, so the replaced opener stays in place until the page is gone.
    OpenedPages pages;
    Page page;
    page.server.publishVersion ("1.2.0");
    page.clickCheckAndWait();

    auto& tab = page.tab;
    EXPECT_EQ (tab.getStatusLabel().getText(), "Version 1.2.0 available!");
    EXPECT_EQ (page.statusColour(), 0xff3d85c6u);
    EXPECT_TRUE (tab.isUpdateFound());
    EXPECT_EQ (tab.getCheckButton().getButtonText(), "Download");
    EXPECT_EQ (tab.getCheckButton().findColour (juce::TextButton::buttonColourId).getARGB(), 0xff3d85c6u);
    ASSERT_TRUE (tab.getChangelogButton().isVisible());

    const auto panel = tab.getStatusPanelBounds();
    // The changelog button takes the place at the right, and the check button moves left of it
    // with a gap of 6: its right edge is now 12 + 80 + 6 = 98 pixels from the panel's.
    EXPECT_EQ (tab.getChangelogButton().getRight(), panel.getRight() - 12);
    EXPECT_EQ (tab.getChangelogButton().getWidth(), 80);
    EXPECT_EQ (tab.getCheckButton().getRight(), tab.getChangelogButton().getX() - 6);

    // The first click runs at once, while triggerClick only posts its click, so the messages must
    // run before the list is compared. The order of the two addresses is therefore fixed:
    // download, then changelog.
    clickCheckButton (tab);
    tab.getChangelogButton().triggerClick();
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (pages.urls, juce::StringArray (UpdateChecker::downloadUrl(), UpdateChecker::changelogUrl()));
    EXPECT_EQ (tab.getStatusLabel().getText(), "Version 1.2.0 available!") << "downloading changes nothing in the page";
    // Still the one request of the first check: as a download button it must not start another.
    EXPECT_EQ (page.server.http.requestCount(), 1);
}

TEST (AboutPage, AFailedCheckOffersRetryWhichChecksAgain)
{
    Page page;
    // The reply is well-formed JSON, but a version with a suffix is refused; it must not pass for
    // 1.2.0, which would be an update.
    page.server.publishVersion ("1.2.0-beta");
    page.clickCheckAndWait();

    auto& tab = page.tab;
    EXPECT_EQ (tab.getStatusLabel().getText(), UpdateChecker::invalidVersion);
    EXPECT_EQ (page.statusColour(), 0xffe06060u);
    EXPECT_EQ (tab.getCheckButton().getButtonText(), "Retry");
    EXPECT_TRUE (tab.hasCheckFailed());
    EXPECT_FALSE (tab.getChangelogButton().isVisible());

    page.server.publishVersion ("1.1.7");
    clickCheckButton (tab);
    // Read before the message loop runs again, so the answer cannot have been handled yet. The old
    // failure must already be cleared while the retry is under way.
    EXPECT_EQ (tab.getStatusLabel().getText(), "Checking for updates...");
    EXPECT_FALSE (tab.getCheckButton().isEnabled());
    EXPECT_FALSE (tab.hasCheckFailed());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return tab.getCheckButton().isEnabled(); }));
    EXPECT_EQ (tab.getStatusLabel().getText(), "Version 1.1.7 available!");
    EXPECT_EQ (page.server.http.requestCount(), 2);
}

TEST (AboutPage, ClosingThePageWhileItChecksEndsTheCheckAndCallsNothingBack)
{
    UpdateServer server;
    auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
    // Ten times the tests' event deadline, so the reply cannot come to the rescue: the waits below
    // succeed only if closing the page ends the check.
    late.delayMs = 10 * EventDeadline::milliseconds;
    server.http.setReply ("/downloads/version.json", late);

    auto tab = std::make_unique<AboutTabContent>();
    tab->setSize (pageWidth, pageHeight);
    tab->startUpdateCheck();
    EXPECT_EQ (tab->getStatusLabel().getText(), "Checking for updates...");
    // The request must have reached the server before the page goes, or the test would cancel a
    // check that had not yet connected.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.http.requestCount() == 1; }));

    tab.reset();
    // Looked up straight after the destructor, with no wait between, which shows that the
    // destructor itself waited for the check to end.
    EXPECT_TRUE (logContains ("Update check cancelled")) << "the check ended before the window did";
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    // Gives a callback still in the queue its chance to run into the destroyed page.
    EXPECT_TRUE (runPendingMessages());
}

TEST (AboutPage, IsTheSettingsWindowsAboutTabAndGoesWithIt)
{
    UpdateServer server;
    auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
    late.delayMs = 10 * EventDeadline::milliseconds;
    server.http.setReply ("/downloads/version.json", late);

    auto content = std::make_unique<SettingsContent> (nullptr);
    content->setSize (SettingsWindow::width, SettingsWindow::height);
    // Tab indices start at 0, so this is the fourth tab. Selecting it must show the page and leave
    // it at the size the other tests here use.
    content->getTabs().setCurrentTabIndex (3);
    auto* page = dynamic_cast<AboutTabContent*> (&content->getAboutPage());
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    EXPECT_EQ (page->getWidth(), aboutPageWidth);
    EXPECT_EQ (page->getHeight(), aboutPageHeight);

    clickAt (page->getCheckButton(), page->getCheckButton().getLocalBounds().getCentre());
    EXPECT_EQ (page->getStatusLabel().getText(), "Checking for updates...");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.http.requestCount() == 1; }));

    // Destroys the page through its owner, so page must not be used after this.
    content.reset();
    EXPECT_TRUE (logContains ("Update check cancelled")) << "the check ended before the window did";
    EXPECT_TRUE (runPendingMessages());
}
