// The mouse wheel inside the generation tabs, sent through the window's peer as the window
// system sends it: it scrolls the tab, and a slider takes it only once clicked.

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "tests/ui/settings/XErrorTolerance.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The editor on the desktop at 900 x 600, the first size of a new installation, where every
    tab must be scrolled to reach its Generate; the pointer is driven through its peer. */
struct WindowOnScreen
{
    WindowOnScreen()
    {
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        editor->setSize (900, 600);
        tolerateRefusedWindowHints();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~WindowOnScreen()
    {
        pointerTo ({ -10, -10 });
        editor.reset();
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }
    juce::Point<float> inWindow (juce::Component& c) { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); }

    /** The pointer at `at` with `buttons` held, as the window system reports it. */
    void mouseEvent (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, ++time);
    }

    void pointerTo (juce::Point<float> at)
    {
        if (editor != nullptr && editor->getPeer() != nullptr)
            mouseEvent (at, {});
    }

    void click (juce::Point<float> at)
    {
        pointerTo (at);
        mouseEvent (at, juce::ModifierKeys::leftButtonModifier);
        mouseEvent (at, {});
    }

    /** One notch of the wheel at the pointer's place, towards the top (`up`) or the bottom. */
    void wheel (bool up)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = up ? 0.25f : -0.25f;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, lastPointer, ++time, details);
    }

    void pointerOnto (juce::Component& c)
    {
        lastPointer = inWindow (c);
        pointerTo (lastPointer);
    }

    OrvantisAudioProcessor processor;
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::Point<float> lastPointer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

void collectSliders (juce::Component& parent, juce::Array<juce::Slider*>& into)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            into.add (slider);
        collectSliders (*child, into);
    }
}
} // namespace

TEST (TabWheel, TheWheelScrollsTheTabOverASliderAndMovesOnlyAClickedOne)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    WindowOnScreen window;
    ASSERT_NE (window.editor->getPeer(), nullptr);
    auto& panel = window.editor->getLeftPanel();
    int slidersTried = 0;

    for (int tab = 0; tab < LeftPanel::numTabs; ++tab)
    {
        panel.getTabs().setCurrentTabIndex (tab);
        auto* viewport = dynamic_cast<juce::Viewport*> (panel.getTabs().getCurrentContentComponent());
        ASSERT_NE (viewport, nullptr) << tab;
        auto* page = viewport->getViewedComponent();
        ASSERT_NE (page, nullptr) << tab;
        ASSERT_GT (page->getHeight(), viewport->getHeight()) << "tab " << tab << " scrolls at 900 x 600";

        // The Pro tab's sliders are a picked card's parameters.
        if (tab == LeftPanel::proTabIndex)
            for (auto* card : { "acidbass", "melodyvariationmarkov" })
                if (auto* button = panel.getAlgorithmPanel()->getCard (card))
                {
                    window.pointerOnto (*button);
                    window.click (window.lastPointer);
                }

        juce::Array<juce::Slider*> sliders;
        collectSliders (*page, sliders);
        for (auto* slider : sliders)
        {
            if (! slider->isShowing() || ! slider->isEnabled())
                continue;
            SCOPED_TRACE ("tab " + juce::String (tab) + ", slider at y " + juce::String (slider->getY()));
            ++slidersTried;

            // The slider in the middle of the tab's view, with room to scroll both ways.
            const auto sliderTop = page->getLocalPoint (slider, juce::Point<int>()).y;
            viewport->setViewPosition (0, juce::jmax (0, sliderTop - viewport->getHeight() / 2));
            const auto up = viewport->getViewPositionY() > 0;

            // Passing over it while scrolling: the tab scrolls, the slider keeps its value.
            const auto value = slider->getValue();
            const auto scrolledFrom = viewport->getViewPositionY();
            window.pointerOnto (*slider);
            window.wheel (up);
            EXPECT_EQ (slider->getValue(), value);
            EXPECT_NE (viewport->getViewPositionY(), scrolledFrom) << "the wheel scrolls the tab";

            // Clicked while the pointer is over it, it takes the wheel...
            viewport->setViewPosition (0, scrolledFrom);
            window.pointerOnto (*slider);
            window.click (window.lastPointer);
            const auto clickedValue = slider->getValue();
            window.wheel (clickedValue <= slider->getMinimum());
            EXPECT_NE (slider->getValue(), clickedValue) << "a clicked slider takes the wheel";
            EXPECT_EQ (viewport->getViewPositionY(), scrolledFrom);

            // ...until the pointer leaves it: back over it, the wheel scrolls the tab again.
            window.pointerTo ({ 5.0f, 5.0f });
            const auto afterTurn = slider->getValue();
            window.pointerOnto (*slider);
            window.wheel (up);
            EXPECT_EQ (slider->getValue(), afterTurn);
            EXPECT_NE (viewport->getViewPositionY(), scrolledFrom);
        }
    }
    EXPECT_GT (slidersTried, 0);
}
