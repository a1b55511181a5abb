/*
 * Renders the update notice and the About page to PNG files and checks sampled pixels and sizes in
 * the same images. Both tests install the theme first and put a loopback server behind the update
 * check wherever a check runs, so what is drawn follows from the reply that server was given. The
 * reply has to be set before the click or the window that starts the check. The samples sit at
 * fixed coordinates, so moving a control or changing a size also means moving the points.
 */
#include "../../UiTestSupport.h"
#include "UpdateTestSupport.h"
#include "helpers/EventDeadline.h"
#include "helpers/TestHome.h"
#include "ui/settings/AboutTabContent.h"
#include "ui/settings/UpdateNotificationDialog.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr int pageWidth = aboutPageWidth, pageHeight = aboutPageHeight;

void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The window's theme as the default for everything drawn in the test, as the editor installs it. */
struct InstalledTheme
{
    InstalledTheme() { juce::LookAndFeel::setDefaultLookAndFeel (&theme); }
    // This body runs before the `theme` member is destroyed, so the default pointer is cleared
    // while the theme still exists. Components declared after this struct in a test are destroyed
    // first and never draw with a dead theme.
    ~InstalledTheme() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    OrvantisLookAndFeel theme;
};

/** An About page after the user clicked "Check for Updates" and the server answered `reply`. */
juce::Image aboutPageAfterCheck (const LoopbackHttpServer::Reply& reply)
{
    // Declared before the page, so that it outlives it. Its constructor redirects the check of
    // this process, which must happen before the click.
    UpdateServer server;
    server.http.setReply ("/downloads/version.json", reply);
    AboutTabContent tab;
    tab.setSize (pageWidth, pageHeight);
    clickAt (tab.getCheckButton(), tab.getCheckButton().getLocalBounds().getCentre());
    // Waiting for the button relies on the click having disabled it; were it still enabled here,
    // the wait would end at once and the image would show the page before its reply. EXPECT is
    // used because a fatal ASSERT cannot return from a function that yields an image.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.getCheckButton().isEnabled(); }));
    return render (tab);
}

juce::Colour colourAt (const juce::Image& image, juce::Point<int> point)
{
    return image.getPixelAt (point.x, point.y);
}

/** A point on the status panel's outline, half-way along its top edge. */
const juce::Point<int> panelTopEdge { pageWidth / 2, 228 };
} // namespace

TEST (UpdateScreenshots, TheNoticeOverTheWindow)
{
    InstalledTheme theme;
    UpdateServer server;
    server.publishVersion ("1.2.0");
    // The delay and the reset come before the editor is built, because building a window is what
    // schedules the check. The reset lets this window count as the first of the process even if an
    // earlier test has already used up the check.
    OrvantisAudioProcessorEditor::setUpdateCheckDelayForTesting (0);
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();

    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    // Fatal, since the lines below dereference the dialog.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getUpdateDialog() != nullptr; }));
    ASSERT_TRUE (runMessageLoopForTimerTicks (100, 2));

    const auto window = render (editor);
    save (window, "UpdateNotificationDialog-over-window");
    auto* dialog = editor.getUpdateDialog();
    EXPECT_EQ (dialog->getBounds().getCentre(), editor.getLocalBounds().getCentre());
    const auto notice = render (*dialog);
    save (notice, "UpdateNotificationDialog");
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (440, 180));
    // The two points share a row, near the left and right edges of the 440-pixel width; the next
    // check keeps x at 20 and compares rows 20 and 170. Together they require a gradient that
    // changes with height alone.
    EXPECT_EQ (colourAt (notice, { 8, 90 }).getARGB(), colourAt (notice, { 430, 90 }).getARGB()) << "an even gradient across";
    EXPECT_GT (colourAt (notice, { 20, 20 }).getBrightness(), colourAt (notice, { 20, 170 }).getBrightness()) << "lighter at the top";
    EXPECT_EQ (colourAt (notice, { 220, 0 }).getARGB(), 0xff4a4a4au) << "the outline";
    EXPECT_EQ (colourAt (notice, { 322, 136 }).getARGB(), 0xff3d85c6u) << "Download's face";
    EXPECT_EQ (colourAt (notice, { 224, 136 }).getARGB(), 0xff3a3a3au) << "Not Now's face";
    // Both points lie on row 136, where the background has one colour across, so equal colours
    // mean that nothing is painted behind the text.
    EXPECT_EQ (colourAt (notice, { 126, 136 }).getARGB(), colourAt (notice, { 116, 136 }).getARGB()) << "Changelog has no face";
}

TEST (UpdateScreenshots, TheAboutPageInEachStateOfItsCheck)
{
    InstalledTheme theme;

    {
        // No server is needed, as nothing is clicked and the page stays as it was built.
        AboutTabContent idle;
        idle.setSize (pageWidth, pageHeight);
        const auto image = render (idle);
        save (image, "AboutTabContent-idle");
        EXPECT_EQ (colourAt (image, panelTopEdge).getARGB(), 0xff3a3a3au);
    }

    {
        UpdateServer server;
        auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
        // The reply is held back for ten deadlines, so it cannot arrive between the click and the
        // picture.
        late.delayMs = 10 * EventDeadline::milliseconds;
        server.http.setReply ("/downloads/version.json", late);
        AboutTabContent checking;
        checking.setSize (pageWidth, pageHeight);
        clickAt (checking.getCheckButton(), checking.getCheckButton().getLocalBounds().getCentre());
        // Once the server has counted the request, the check is known to be under way and not
        // merely about to start.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.http.requestCount() == 1; }));
        const auto image = render (checking);
        save (image, "AboutTabContent-checking");
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (pageWidth, pageHeight));
        EXPECT_EQ (colourAt (image, { 4, 4 }).getARGB(), 0xff242424u);
    }

    const auto upToDate = aboutPageAfterCheck (LoopbackHttpServer::json (R"({"version": "1.1.6"})"));
    save (upToDate, "AboutTabContent-up-to-date");
    // The outline's colour tells the outcomes apart: grey when up to date, as on the idle page,
    // blue for a newer version and red for a failure. The sample is at (209, 228), as 419 / 2
    // rounds down.
    EXPECT_EQ (colourAt (upToDate, panelTopEdge).getARGB(), 0xff3a3a3au);

    const auto newer = aboutPageAfterCheck (LoopbackHttpServer::json (R"({"version": "1.2.0"})"));
    save (newer, "AboutTabContent-newer-version");
    EXPECT_EQ (colourAt (newer, panelTopEdge).getARGB(), 0xff3d85c6u);
    EXPECT_EQ (colourAt (newer, { 214, 238 }).getARGB(), 0xff3d85c6u) << "the Download button's face";

    // Status 503 comes with a body that is not JSON, as a web server's own error page would.
    const auto failed = aboutPageAfterCheck (LoopbackHttpServer::json ("<html>Service Unavailable</html>", 503));
    save (failed, "AboutTabContent-error");
    EXPECT_EQ (colourAt (failed, panelTopEdge).getARGB(), 0xffe06060u);
}
