#pragma once

#include "helpers/ForkedProcess.h"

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

    /** Whether it manages the screen; false without a screen, without openbox, or when it did
        not start. */
    bool isRunning() const noexcept { return running; }

private:
    std::unique_ptr<ForkedProcess> process;
    bool running = false;
};
} // namespace orvantis::test
