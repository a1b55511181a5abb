#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace orvantis::test
{
/** A window manager on the test's X screen, as a producer's desktop has one: openbox, started
    for the test when none runs yet and stopped with this object. Windows then get the manager's
    frame and title bar, and a window larger than the screen stays so. */
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    /** True once a window manager owns the screen (this one or one that ran before). */
    bool isRunning() const noexcept { return running; }

    /** A native window's frame on the screen: the window with the manager's decorations around
        it, in physical pixels; empty when the window is not mapped. */
    static juce::Rectangle<int> frameOnScreen (void* nativeWindowHandle);

    /** The size of the X screen in physical pixels. */
    static juce::Rectangle<int> screenArea();

private:
    juce::ChildProcess openbox;
    bool running = false;
};
} // namespace orvantis::test
