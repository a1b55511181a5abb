// The requests go through the framework's own connection to the X server, so they take their
// place among its own requests for the same window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/NativeInputFocus.h"

#include <algorithm>

#if JUCE_LINUX
namespace
{
int trappedErrors = 0;

int countError (Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

/** Runs `requests` with the connection's errors counted instead of reported: a window that
    another client destroyed meanwhile is no fault here, and in a plug-in the handler in place is
    the host's, which may end the host for it. */
template <typename Requests> void withErrorsTrapped (Display* display, Requests&& requests)
{
    XSync (display, False);
    trappedErrors = 0;
    auto* hostHandler = XSetErrorHandler (countError);
    requests();
    XSync (display, False);
    XSetErrorHandler (hostHandler);
}

Display* framework()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window windowOf (juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}

::Window focusedWindow (Display* display)
{
    ::Window focused = None;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    return focused;
}

/** The parent of `window`; None for the root and for a window that is gone. */
::Window parentOf (Display* display, ::Window window)
{
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return None;
    if (children != nullptr)
        XFree (children);
    return window == root ? None : parent;
}

/** The child of the root that holds `window` (a window manager's frame, or the host's own
    top-level window without one); None when it is gone. */
::Window outermostOf (Display* display, ::Window window)
{
    const auto root = DefaultRootWindow (display);
    for (auto parent = parentOf (display, window); parent != None; parent = parentOf (display, window))
    {
        if (parent == root)
            return window;
        window = parent;
    }
    return None;
}

bool hasProperty (Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &remaining, &data);
    if (data != nullptr)
        XFree (data);
    return type != None;
}

/** The host's top-level window that holds `window`: the one a window manager marked as its
    client, or the outermost one when no window manager runs. */
::Window hostTopLevelOf (Display* display, ::Window window)
{
    const auto wmState = XInternAtom (display, "WM_STATE", False);
    for (auto w = parentOf (display, window); w != None && w != DefaultRootWindow (display); w = parentOf (display, w))
        if (hasProperty (display, w, wmState))
            return w;
    return outermostOf (display, window);
}

bool takesFocusWhenAsked (Display* display, ::Window window, Atom takeFocus)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols (display, window, &protocols, &count) == 0)
        return false;
    const auto found = std::find (protocols, protocols + count, takeFocus) != protocols + count;
    XFree (protocols);
    return found;
}

/** Hands the focus to `client` as a window manager does: it is asked to take it when it wants
    to choose the window itself (a toolkit's focus proxy), and given it otherwise. */
void focusClient (Display* display, ::Window client)
{
    const auto takeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);
    if (! takesFocusWhenAsked (display, client, takeFocus))
    {
        XSetInputFocus (display, client, RevertToParent, CurrentTime);
        return;
    }

    XEvent ask {};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = client;
    ask.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = (long) takeFocus;
    ask.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, client, False, NoEventMask, &ask);
}
} // namespace

void NativeInputFocus::take (juce::ComponentPeer& peer)
{
    if (auto* display = framework())
        withErrorsTrapped (display,
                           [&]
                           {
                               if (focusedWindow (display) != windowOf (peer))
                                   XSetInputFocus (display, windowOf (peer), RevertToParent, CurrentTime);
                           });
}

void NativeInputFocus::giveBack (juce::ComponentPeer& peer)
{
    if (auto* display = framework())
        withErrorsTrapped (display,
                           [&]
                           {
                               if (focusedWindow (display) != windowOf (peer))
                                   return;
                               if (const auto client = hostTopLevelOf (display, windowOf (peer)); client != None)
                                   focusClient (display, client);
                           });
}

bool NativeInputFocus::isWithHostWindow (juce::ComponentPeer& peer)
{
    auto* display = framework();
    if (display == nullptr)
        return false;

    bool withHost = false;
    withErrorsTrapped (display,
                       [&]
                       {
                           const auto focused = focusedWindow (display);
                           if (focused == None || focused == PointerRoot || focused == windowOf (peer))
                               return;
                           const auto outermost = outermostOf (display, windowOf (peer));
                           withHost = outermost != None && outermostOf (display, focused) == outermost;
                       });
    return withHost && trappedErrors == 0;
}
#else
void NativeInputFocus::take (juce::ComponentPeer&) {}
void NativeInputFocus::giveBack (juce::ComponentPeer&) {}
bool NativeInputFocus::isWithHostWindow (juce::ComponentPeer&)
{
    return false;
}
#endif
