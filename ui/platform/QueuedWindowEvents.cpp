// The framework's X declarations come with its X headers, which this file asks for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/QueuedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's hook for calling the handler of a connection, as a host's run loop does.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#if JUCE_LINUX
namespace
{
/** The framework's connection; none before it has opened one. */
Display* framework()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** Whether events wait in Xlib's queue already; the socket is left alone, as the host's run
    loop reports what arrives there. */
bool hasQueuedEvents (Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace

void QueuedWindowEvents::serve()
{
    auto* display = framework();
    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();

    // The framework's own handler of the connection, as the host's run loop calls it; it takes
    // the lock itself for each event.
    if (hasQueuedEvents (display))
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    x11.xFlush (display);
}
#else
void QueuedWindowEvents::serve() {}
#endif
