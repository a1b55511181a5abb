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
/** Opens its own connection, so the test's and the bundles' JUCE copies are not disturbed. */
struct Connection
{
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* display;
};

/** Whether a window manager owns the screen's selection, as each one does while it runs. */
bool screenIsManaged()
{
    Connection x;
    return x.display != nullptr && XGetSelectionOwner (x.display, XInternAtom (x.display, "WM_S0", False)) != None;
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
    if (! haveDisplay())
        return;
    // One that already runs (a developer's desktop, another test's) serves as well.
    running = screenIsManaged();
    if (running || ! openboxInstalled())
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

juce::Rectangle<int> WindowManager::frameOnScreen (void* nativeWindowHandle)
{
    Connection x;
    if (x.display == nullptr || nativeWindowHandle == nullptr)
        return {};

    // The manager reparents the window into its frame: the frame is the root's child above it.
    auto window = (::Window) (juce::pointer_sized_uint) nativeWindowHandle;
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (x.display, window, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            break;
        window = parent;
    }

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (x.display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    return { attributes.x, attributes.y, attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width };
}

juce::Rectangle<int> WindowManager::screenArea()
{
    Connection x;
    if (x.display == nullptr)
        return {};
    const auto screen = DefaultScreen (x.display);
    return { 0, 0, DisplayWidth (x.display, screen), DisplayHeight (x.display, screen) };
}
} // namespace orvantis::test
