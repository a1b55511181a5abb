// The create overlay in the real window, opened by its button: both tabs with nothing wrapped, at
// the widest window width where the key chips wrap, and at the narrowest window.

#include "helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct Size
{
    const char* name;
    int windowWidth;
    int overlayWidth; // the master panel's content width
    bool keyWraps;
};

// The panel takes half the window (at least 300 px, leaving 404 to the results); the overlay
// is the panel less 56. Its key chips wrap below 466 px, so 1042 is the widest such window.
const Size sizes[] { { "wide", 1400, 644, false }, { "widest-wrapping", 1042, 465, true }, { "narrowest", 400, 244, true } };

class CreateFromScratchScreenshots : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (CreateFromScratchScreenshots, BothTabsOpenedFromTheCreateButton)
{
    const auto& size = sizes[GetParam()];

    // The editor makes the theme the default look; the window is shot with it.
    OrvantisLookAndFeel theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    setSetting ("ui", "windowWidth", size.windowWidth);
    setSetting ("ui", "windowHeight", 600);
    setSetting ("ui", "separatorRatio", 0.5);

    {
        OrvantisAudioProcessor processor;
        OrvantisAudioProcessorEditor editor (processor);
        ASSERT_EQ (editor.getWidth(), size.windowWidth);
        auto& panel = editor.getLeftPanel();
        auto& create = panel.getCreateButton();
        clickAt (create, create.getLocalBounds().getCentre());
        auto* overlay = panel.getCreateOverlay();
        ASSERT_NE (overlay, nullptr);

        const auto slideEnds = [overlay] { return runMessageLoopUntil ([overlay] { return overlay->isSettled(); }); };

        for (const auto tab : { CreateFromScratchOverlay::melodyTab, CreateFromScratchOverlay::chordsTab })
        {
            // The tab is picked on the open overlay; the next opening takes that tab's height.
            ASSERT_TRUE (slideEnds());
            const auto tabBounds =
                tab == CreateFromScratchOverlay::chordsTab ? overlay->getChordsTabBounds() : overlay->getMelodyTabBounds();
            clickAt (*overlay, tabBounds.getCentre());
            ASSERT_EQ (overlay->getActiveTab(), tab);
            ASSERT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            ASSERT_TRUE (slideEnds());
            ASSERT_FALSE (overlay->isVisible());
            clickAt (create, create.getLocalBounds().getCentre());
            ASSERT_TRUE (slideEnds());
            ASSERT_EQ (overlay->currentHeight, overlay->preferredHeight);

            const auto tabName = juce::String (tab == CreateFromScratchOverlay::chordsTab ? "chords" : "melody");
            const auto image = render (editor);
            writePng (image,
                      juce::File (ORVANTIS_SCREENSHOT_DIR)
                          .getChildFile ("CreateFromScratch-" + tabName + "-" + juce::String (size.name) + ".png"));

            EXPECT_EQ (overlay->getWidth(), size.overlayWidth) << tabName;
            auto& key = tab == CreateFromScratchOverlay::chordsTab ? overlay->getChordControls().key : overlay->getMelodyControls().key;
            EXPECT_EQ (key.chips[6]->getY() > 0, size.keyWraps) << tabName;

            // The frame's fill beside the title, and the active tab's orange left of its label.
            const auto origin = overlay->getBounds().getPosition();
            EXPECT_EQ (argbAt (image, origin.x + 5, origin.y + 16), 0xff1e1e1eu) << tabName;
            EXPECT_EQ (argbAt (image, origin.x + tabBounds.getX() + 3, origin.y + tabBounds.getCentreY()), 0xffff8c00u) << tabName;
            EXPECT_FALSE (panel.getTabs().isVisible());
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Widths, CreateFromScratchScreenshots, ::testing::Values (0, 1, 2));
