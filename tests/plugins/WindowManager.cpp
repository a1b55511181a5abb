#include "WindowManager.h"

#include "helpers/TestHome.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

/** Whether a window manager has announced itself on the root window (EWMH). */
bool managerAnnounced()
{
    Connection x;
    if (x.display == nullptr)
        return false;

    const auto atom = XInternAtom (x.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (x.display, DefaultRootWindow (x.display), atom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                            &remaining, &data);
    const auto announced = status == Success && data != nullptr && count == 1;
    if (data != nullptr)
        XFree (data);
    return announced;
}
} // namespace

WindowManager::WindowManager()
{
    running = managerAnnounced();
    if (running)
        return;

    if (openbox.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
        running = runMessageLoopUntil ([] { return managerAnnounced(); });
}

WindowManager::~WindowManager()
{
    if (openbox.isRunning())
    {
        openbox.kill();
        openbox.waitForProcessToFinish (10000);
    }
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
