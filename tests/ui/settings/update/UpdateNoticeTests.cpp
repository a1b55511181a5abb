/*
 * Tests the update notice, first as the plugin editor shows it at start-up and then as a dialog on
 * plain components. The first editor of the process schedules one check after a delay; an answer
 * with a newer version that the user has not dismissed puts the dialog on that editor, and closing
 * it stores the version. The delay, the record that a check was made and the stored setting
 * outlive a single editor, so the tests set them before they open one. Closing the dialog takes
 * two steps: it leaves its parent at once and is deleted later by the message loop.
 */
#include "../../UiTestSupport.h"
#include "UpdateTestSupport.h"
#include "core/engines/BackgroundJobs.h"
#include "helpers/EventDeadline.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "ui/settings/UpdateNotificationDialog.h"
#include "ui/settings/WebPageOpener.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The pages the window opened in the browser, in order. */
struct OpenedPages
{
    OpenedPages()
    {
        // Captures this object's address, so the destructor has to take the function out again
        // before the list is gone.
        WebPageOpener::replaceForTesting ([this] (const juce::String& url) { urls.add (url); });
    }
    ~OpenedPages() { WebPageOpener::replaceForTesting ({}); }

    juce::StringArray urls;
};

// Counts the checks that ended with an answer or an error, by their log lines. A cancelled check
// logs neither text and is not counted. One "remote=" line and one "failed: " line give 2.
int finishedChecks()
{
    int count = 0;
    for (const auto& line : logMessages())
        if (line.contains ("Update check: remote=") || line.contains ("Update check failed: "))
            ++count;
    return count;
}

/** Opens an editor as the first window of the process and waits until its start-up check has
    been answered and the answer handled. */
std::unique_ptr<OrvantisAudioProcessorEditor> openFirstWindowAndWaitForItsCheck (OrvantisAudioProcessor& processor)
{
    // The check is made once per process, so without this reset an editor opened after an earlier
    // one would not ask.
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();
    // The log may already hold lines of earlier checks, so the wait below looks for growth rather
    // than for a line as such. It has to be read before the editor exists.
    const auto before = finishedChecks();
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return finishedChecks() > before; }));
    // The log line tells that the check has ended, not that the editor has handled the answer;
    // running the queue lets the notice appear, or not, before the caller looks.
    EXPECT_TRUE (runPendingMessages());
    return editor;
}

// Carries no text character, so the key is described by its code and modifiers alone.
juce::KeyPress escapeWith (juce::ModifierKeys modifiers)
{
    return juce::KeyPress (juce::KeyPress::escapeKey, modifiers, 0);
}

/** A window of `size` holding a smaller component deep inside it. */
struct NestedWindow
{
    explicit NestedWindow (juce::Rectangle<int> size)
    {
        top.setBounds (size);
        top.addAndMakeVisible (middle);
        middle.setBounds (10, 10, 50, 50);
        middle.addAndMakeVisible (inner);
        inner.setBounds (5, 5, 20, 20);
    }

    // Destroyed in reverse order, so a child is gone before its parent. The inner one sits at 15,
    // 15 of the top one (10 + 5 both ways).
    juce::Component top, middle, inner;
};
} // namespace

TEST (UpdateStartupNotice, TheFirstWindowAsksOnceAfterItsDelayAndShowsTheNotice)
{
    // Reads the normal delay before the setter below replaces it.
    EXPECT_EQ (OrvantisAudioProcessorEditor::getUpdateCheckDelayMs(), 3000);

    UpdateServer server;
    server.publishVersion ("2.0.1");
    constexpr int delayMs = 300;
    OrvantisAudioProcessorEditor::setUpdateCheckDelayForTesting (delayMs);
    // Both the delay and the reset must be in place before the first editor is built, as that one
    // takes the process's single check.
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();

    OrvantisAudioProcessor processor, other;
    // Taken before the editors are built, so the time measured can be longer than the real delay
    // but not shorter.
    const auto opened = juce::Time::getMillisecondCounterHiRes();
    OrvantisAudioProcessorEditor first (processor);
    OrvantisAudioProcessorEditor second (other);
    // Building the editors must send nothing yet; the request comes later, from the message loop.
    EXPECT_EQ (server.http.requestCount(), 0);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getUpdateDialog() != nullptr; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - opened, (double) delayMs);
    EXPECT_EQ (server.http.requestCount(), 1) << "only the first window of the process asks";
    EXPECT_FALSE (second.isUpdateCheckScheduled());
    EXPECT_EQ (second.getUpdateDialog(), nullptr);

    auto* dialog = dynamic_cast<UpdateNotificationDialog*> (first.getUpdateDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &first);
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> ((first.getWidth() - 440) / 2, (first.getHeight() - 180) / 2, 440, 180));
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    // The three escaped bytes are an em dash in UTF-8, which is why the text goes through
    // fromUTF8.
    EXPECT_EQ (dialog->getMessage(), juce::String::fromUTF8 ("Orvantis 2.0.1  \xe2\x80\x94  you have 1.1.6"));
}

TEST (UpdateStartupNotice, AVersionTheUserClosedTheNoticeForIsNotShownAgain)
{
    struct Case
    {
        const char* dismissed;
        const char* published;
        bool shown;
    };
    // A dismissal holds for the exact text: 2.0.0 does not silence 2.0, although the numbers mean
    // the same. An older dismissal such as 1.9 does not silence 2.0 either. The last two cases
    // show nothing because 1.1.6 and 1.0 are not newer than this build, whatever was dismissed.
    const Case cases[] = {
        { "2.0", "2.0", false }, { "1.9", "2.0", true },    { "2.0.0", "2.0", true }, { "", "2.0", true },
        { "2.0", "2.1", true },  { "2.0", "1.1.6", false }, { "2.0", "1.0", false },
    };

    UpdateServer server;
    OrvantisAudioProcessorEditor::setUpdateCheckDelayForTesting (0);
    OrvantisAudioProcessor processor;
    for (const auto& c : cases)
    {
        // Stored before the editor opens, so that its check finds the setting of this case and not
        // of the one before.
        setSetting ({}, "dismissedUpdateVersion", juce::String (c.dismissed));
        server.publishVersion (c.published);
        auto editor = openFirstWindowAndWaitForItsCheck (processor);
        EXPECT_EQ (editor->getUpdateDialog() != nullptr, c.shown) << c.dismissed << " / " << c.published;
    }
}

TEST (UpdateStartupNotice, ClosingTheNoticeStoresItsVersionWhicheverWayItCloses)
{
    OpenedPages pages;
    UpdateServer server;
    server.publishVersion ("3.0");
    OrvantisAudioProcessorEditor::setUpdateCheckDelayForTesting (0);
    OrvantisAudioProcessor processor;

    const std::function<void (UpdateNotificationDialog&)> closings[] = {
        [] (UpdateNotificationDialog& d) { d.getNotNowButton().triggerClick(); },
        [] (UpdateNotificationDialog& d) { EXPECT_TRUE (d.keyPressed (escapeWith ({}))); },
        [] (UpdateNotificationDialog& d) { d.getDownloadButton().triggerClick(); },
    };

    for (const auto& close : closings)
    {
        // Each round ends with 3.0 stored, which would keep the next notice from appearing, so the
        // setting goes back to an older version first.
        setSetting ({}, "dismissedUpdateVersion", juce::String ("2.0"));
        auto editor = openFirstWindowAndWaitForItsCheck (processor);
        auto* dialog = dynamic_cast<UpdateNotificationDialog*> (editor->getUpdateDialog());
        ASSERT_NE (dialog, nullptr);

        close (*dialog);
        // The closing may take effect later in the message loop: triggerClick only posts the
        // click.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getUpdateDialog() == nullptr; }));
        EXPECT_EQ (savedSetting ({}, "dismissedUpdateVersion").toString(), "3.0");
    }
    // Three rounds but one address: of the three ways to close, just the download button opens a
    // page.
    EXPECT_EQ (pages.urls, juce::StringArray (UpdateChecker::downloadUrl()));
}

TEST (UpdateStartupNotice, AWindowClosedWhileItsCheckRunsTakesTheCheckAlong)
{
    UpdateServer server;
    auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
    late.delayMs = 10 * EventDeadline::milliseconds;
    server.http.setReply ("/downloads/version.json", late);
    OrvantisAudioProcessorEditor::setUpdateCheckDelayForTesting (0);
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();

    OrvantisAudioProcessor processor;
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    // Closes the window only after the request has arrived, so the check is really waiting for its
    // reply.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.http.requestCount() == 1; }));
    editor.reset();

    EXPECT_TRUE (logContains ("Update check cancelled")) << "the check ended before the window did";
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    EXPECT_TRUE (runPendingMessages());
    // No notice was shown or closed, so no version may have been stored.
    EXPECT_TRUE (savedSetting ({}, "dismissedUpdateVersion").isVoid());

    // The check ran once for the process: a later window does not ask again.
    OrvantisAudioProcessorEditor later (processor);
    EXPECT_FALSE (later.isUpdateCheckScheduled());
}

TEST (UpdateNotificationDialog, EscapeWithAModifierAndOtherKeysLeaveItOpen)
{
    juce::Component window;
    window.setSize (650, 450);
    juce::StringArray dismissed;
    auto* dialog = UpdateNotificationDialog::show (&window, "2.0", "1.1.6", [&] (const juce::String& v) { dismissed.add (v); }, {});
    ASSERT_NE (dialog, nullptr);
    // Turns null when the dialog is deleted, which the raw pointer cannot tell.
    juce::Component::SafePointer<juce::Component> watch (dialog);

    for (const auto modifiers : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (dialog->keyPressed (escapeWith (modifiers)));
    EXPECT_FALSE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (runPendingMessages());
    EXPECT_NE (watch.getComponent(), nullptr);
    EXPECT_TRUE (dismissed.isEmpty());

    EXPECT_TRUE (dialog->keyPressed (escapeWith ({})));
    // The dialog may still be used here: keyPressed takes it off its parent and reports the
    // dismissal, but the deletion waits for the message loop, as the last line checks.
    EXPECT_EQ (dialog->getParentComponent(), nullptr) << "removed at once";
    EXPECT_EQ (dismissed, juce::StringArray ("2.0"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return watch == nullptr; }));
}

TEST (UpdateNotificationDialog, ChangelogOpensItsPageEachTimeAndLeavesTheNoticeOpen)
{
    OpenedPages pages;
    juce::Component window;
    window.setSize (650, 450);
    bool dismissed = false;
    auto* dialog = UpdateNotificationDialog::show (&window, "2.0", "1.1.6", [&] (const juce::String&) { dismissed = true; }, {});
    ASSERT_NE (dialog, nullptr);

    dialog->getChangelogButton().triggerClick();
    // A second click must open the page again; the button is not used up by the first.
    dialog->getChangelogButton().triggerClick();
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (pages.urls, juce::StringArray (UpdateChecker::changelogUrl(), UpdateChecker::changelogUrl()));
    EXPECT_EQ (dialog->getParentComponent(), &window);
    EXPECT_FALSE (dismissed);
    // The notice is still open and has not deleted itself, so the test has to, while its parent
    // still exists.
    delete dialog;
}

TEST (UpdateNotificationDialog, DownloadOpensTheDownloadThenTellsBothCallbacks)
{
    OpenedPages pages;
    juce::Component window;
    window.setSize (650, 450);
    juce::StringArray events;
    auto* dialog = UpdateNotificationDialog::show (
        &window, "2.0", "1.1.6", [&] (const juce::String& v) { events.add ("dismissed " + v); }, [&] { events.add ("download"); });
    ASSERT_NE (dialog, nullptr);
    juce::Component::SafePointer<juce::Component> watch (dialog);

    dialog->getDownloadButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (pages.urls, juce::StringArray (UpdateChecker::downloadUrl()));
    // The order matters: the download callback comes first, then the dismissal with its version.
    EXPECT_EQ (events, juce::StringArray ("download", "dismissed 2.0"));
    EXPECT_EQ (window.getNumChildComponents(), 0);
}

TEST (UpdateNotificationDialog, SitsCentredOnTheOutermostComponentEvenWhenThatIsTooSmall)
{
    // In the small window the position turns negative: (301 - 440) / 2 = -69 and (101 - 180) / 2 =
    // -39, as integer division drops the fraction. The dialog keeps its full size and hangs over
    // the edges evenly. In the large one it sits at 105, 135.
    for (const auto size : { juce::Rectangle<int> (0, 0, 650, 450), juce::Rectangle<int> (0, 0, 301, 101) })
    {
        NestedWindow window (size);
        auto* dialog = UpdateNotificationDialog::show (&window.inner, "2.0", "1.1.6", {}, {});
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getParentComponent(), &window.top);
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> ((size.getWidth() - 440) / 2, (size.getHeight() - 180) / 2, 440, 180));
        // The last child is the one drawn in front, so nothing in the window covers the notice.
        EXPECT_EQ (window.top.getIndexOfChildComponent (dialog), window.top.getNumChildComponents() - 1);
        delete dialog;
    }

    // Without a component there is no window to sit on, so no dialog is made and callers must
    // expect null.
    EXPECT_EQ (UpdateNotificationDialog::show (nullptr, "2.0", "1.1.6", {}, {}), nullptr);
}

// Within 440 by 180, the download button ends 24 pixels from the right (316 + 100 = 416) and 18
// from the bottom (132 + 30 = 162). Going left, the others follow with gaps of 8: 218 + 90 = 308
// and 120 + 90 = 210.
TEST (UpdateNotificationDialog, TheButtonsSitRightAlignedAlongTheBottom)
{
    UpdateNotificationDialog dialog ("2.0", "1.1.6");
    dialog.setSize (440, 180);
    EXPECT_EQ (dialog.getDownloadButton().getBounds(), juce::Rectangle<int> (316, 132, 100, 30));
    EXPECT_EQ (dialog.getNotNowButton().getBounds(), juce::Rectangle<int> (218, 132, 90, 30));
    EXPECT_EQ (dialog.getChangelogButton().getBounds(), juce::Rectangle<int> (120, 132, 90, 30));
}
