#pragma once

#include "helpers/ForkedProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace orvantis::test
{
/** A click-to-focus window manager (openbox) on the test's X screen for as long as it lives, as
    a producer's desktop has one: it frames the windows and focuses the one clicked. */
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    /** Whether a window manager owns the screen (this one or one that ran before); false without a
        screen, without openbox, or when it did not start. */
    bool isRunning() const noexcept { return running; }

    /** A native window's frame on the screen: the window with the manager's decorations around
        it, in physical pixels; empty when the window is not mapped. */
    static juce::Rectangle<int> frameOnScreen (void* nativeWindowHandle);

    /** The size of the X screen in physical pixels. */
    static juce::Rectangle<int> screenArea();

private:
    std::unique_ptr<ForkedProcess> process;
    bool running = false;
};
} // namespace orvantis::test
