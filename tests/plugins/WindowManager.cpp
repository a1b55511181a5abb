#include "WindowManager.h"

#include "helpers/TestHome.h"

#include <X11/Xlib.h>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orvantis::test
{
namespace
{
/** Whether a window manager owns the screen's selection, as each one does while it runs. */
bool screenIsManaged()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const auto owned = XGetSelectionOwner (display, XInternAtom (display, "WM_S0", False)) != None;
    XCloseDisplay (display);
    return owned;
}

bool openboxInstalled()
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File (folder).getChildFile ("openbox").existsAsFile())
            return true;
    return false;
}
} // namespace

WindowManager::WindowManager()
{
    if (! haveDisplay() || ! openboxInstalled() || screenIsManaged())
        return;

    process = std::make_unique<ForkedProcess> (
        []
        {
            const auto quiet = ::open ("/dev/null", O_WRONLY);
            ::dup2 (quiet, STDOUT_FILENO);
            ::dup2 (quiet, STDERR_FILENO);
            ::execlp ("openbox", "openbox", "--sm-disable", (char*) nullptr);
            return 127;
        });
    running = pollUntil ([this] { return screenIsManaged() || process->hasExited(); }) && screenIsManaged();
}

WindowManager::~WindowManager()
{
    if (process == nullptr)
        return;
    process->kill (SIGTERM);
    process->waitForExit();
}
} // namespace orvantis::test
