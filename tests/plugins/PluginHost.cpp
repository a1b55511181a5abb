// The host's own display connection is reached through JUCE's X window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PluginHost.h"
#include "helpers/ForkedProcess.h"
#include "helpers/TestHome.h"

#include <csignal>
#include <ostream>
#include <vector>
#if ORVANTIS_KEEP_BUNDLES_LOADED
#include <dlfcn.h>
#endif

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#endif

namespace orvantis::test
{
juce::File masterBundle()
{
    return juce::File (ORVANTIS_MASTER_BUNDLE);
}
juce::File receiverInstrumentBundle()
{
    return juce::File (ORVANTIS_RECEIVER_INSTRUMENT_BUNDLE);
}
juce::File receiverFxBundle()
{
    return juce::File (ORVANTIS_RECEIVER_FX_BUNDLE);
}

void PrintTo (const NamedBundle& namedBundle, std::ostream* out)
{
    *out << namedBundle.label;
}

juce::MidiBuffer playBlock (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi, int samples)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, samples);
    audio.clear();
    plugin.processBlock (audio, midi);
    return midi;
}

long long receiverHostKilledOnceRegistered (const juce::File& ready)
{
    ForkedProcess host (
        [&]
        {
            auto plugin = loadBundle (receiverFxBundle());
            if (plugin == nullptr)
                return 3;
            ready.create();
            for (;;)
            {
                playBlock (*plugin);
                juce::Thread::sleep (10);
            }
        });

    if (! pollUntil ([&] { return ready.exists(); }))
        return -1;
    host.kill (SIGKILL);
    host.waitForExit();
    return host.getProcessId();
}

void tolerateXErrors()
{
#if JUCE_LINUX
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}

#if JUCE_LINUX
namespace
{
/** The wake event must reach the host's own connection. A window a plug-in opened itself (its
    Settings window, say) belongs to the plug-in's connection, so the host is woken through one
    of its own windows instead; 0 when the host has none. */
::Window hostWindowToWake (void* nativeWindowHandle)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer::getPeer (i)->getNativeHandle() == nativeWindowHandle)
            return (::Window) (juce::pointer_sized_uint) nativeWindowHandle;

    return juce::ComponentPeer::getNumPeers() > 0
        ? (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (0)->getNativeHandle()
        : 0;
}

/** Adds `window` and every window inside it to `found`. */
void addWindowTree (Display* display, ::Window window, std::vector<::Window>& found)
{
    found.push_back (window);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        addWindowTree (display, children[i], found);
    if (children != nullptr)
        XFree (children);
}
} // namespace

void wakeWindowTree (void* displayHandle, unsigned long window)
{
    auto* display = static_cast<Display*> (displayHandle);
    std::vector<::Window> windows;
    addWindowTree (display, (::Window) window, windows);

    // A client message without an event mask goes to the client that made the window: each
    // bundle's own connection is woken through its windows, as the host's is through its own.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.message_type = XInternAtom (display, "ORVANTIS_TEST_WAKE", False);
    wake.xclient.format = 32;
    for (const auto w : windows)
    {
        wake.xclient.window = w;
        XSendEvent (display, w, False, NoEventMask, &wake);
    }
    XFlush (display);
}
#endif

void drainWindowEvents (void* nativeWindowHandle, BundleConnections bundles)
{
    const EventDeadline deadline;

    const auto runUntil = [&] (std::function<bool()> done)
    {
        while (! done() && ! deadline.hasPassed())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    };

#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* hostDisplay = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* probe = XOpenDisplay (nullptr);
    const auto window = hostWindowToWake (nativeWindowHandle);

    const auto socketHasData = [&]
    {
        pollfd socket { ConnectionNumber (hostDisplay), POLLIN, 0 };
        return ::poll (&socket, 1, 0) > 0;
    };

    const auto hostHasEventsWaiting = [&] { return XQLength (hostDisplay) > 0 || socketHasData(); };

    // JUCE reads its connection only when the socket wakes it, and events an earlier round trip
    // pulled into Xlib's queue would wait there; an event sent to the window wakes it, and the
    // probe's round trip makes sure the server has handed out everything before that event.
    const auto wakeHost = [&]
    {
        XEvent wake {};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = window;
        wake.xclient.message_type = XInternAtom (probe, "ORVANTIS_TEST_WAKE", False);
        wake.xclient.format = 32;
        XSendEvent (probe, window, False, NoEventMask, &wake);
        XSync (probe, False);
    };

    // A bundle reads its own connection only when its socket wakes it too. A round trip it
    // makes from a timer (asking where the pointer is, say) or from a call of the host's (a
    // resize) pulls the events that wait on its socket into its Xlib queue, and then nothing
    // wakes it for them: a click or a drop would wait there until the next event of any kind
    // reached the bundle. Its windows are woken every round, as the host's is.
    const auto wakeBundles = [&] { wakeWindowTree (probe, (unsigned long) (juce::pointer_sized_uint) nativeWindowHandle); };

    // Round trips the host makes outside its reading of the connection (from a timer, say) pull
    // events into Xlib's queue with nothing left on the socket to wake JUCE for them: they are
    // woken for whenever they turn up, not only once a round.
    const auto hostHandledItsEvents = [&]
    {
        if (! hostHasEventsWaiting())
            return true;
        if (! socketHasData())
            wakeHost();
        return false;
    };

    if (hostDisplay != nullptr && probe != nullptr && window != 0)
    {
        // Events read while a marker waits post their callbacks behind it, so a round counts
        // only when nothing arrived while it ran, and several are asked for in a row.
        int quietRounds = 0;
        while (quietRounds < 3 && ! deadline.hasPassed())
        {
            if (bundles == BundleConnections::woken)
                wakeBundles();
            wakeHost();
            runUntil (hostHandledItsEvents);

            // Shared, so a marker that runs after a timed-out wait touches nothing freed.
            auto reached = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([reached] { *reached = true; });
            runUntil ([reached] { return *reached; });

            XSync (probe, False);
            const auto quiet = *reached && ! hostHasEventsWaiting();
            quietRounds = quiet ? quietRounds + 1 : 0;
        }
    }

    if (probe != nullptr)
        XCloseDisplay (probe);
#else
    juce::ignoreUnused (nativeWindowHandle, bundles);
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    runUntil ([reached] { return *reached; });
#endif
}

juce::Image captureWindow (void* nativeWindowHandle)
{
#if JUCE_LINUX
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindowHandle;
    XWindowAttributes attributes {};
    juce::Image result;

    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
    {
        if (auto* shot = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    result.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (shot, x, y) | 0xff000000u));
            XDestroyImage (shot);
        }
    }

    XCloseDisplay (display);
    return result;
#else
    juce::ignoreUnused (nativeWindowHandle);
    return {};
#endif
}

juce::MemoryBlock wrapInHostState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

juce::MemoryBlock pluginStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());
    return bytes;
}

namespace
{
/** In sanitizer builds a bundle, once opened, stays in the process until it ends, as the host's
    own libraries do: LeakSanitizer's check at exit cannot walk a bundle that JUCE has already
    unloaded (its blocks would read as lost, or its scan breaks off). Blocks nothing points to are
    still reported, from the bundles as from everything else. Release builds unload as a DAW does. */
void keepBundleLoaded ([[maybe_unused]] const juce::File& bundle)
{
#if ORVANTIS_KEEP_BUNDLES_LOADED
    // Only the plug-in's own binary: what it loads beside itself it must still find by itself.
    const auto binaryName = bundle.getFileNameWithoutExtension() + ".so";
    for (const auto& folder : bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
        if (const auto binary = folder.getChildFile (binaryName); binary.existsAsFile())
            dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE);
#endif
}
} // namespace

std::unique_ptr<juce::PluginDescription> describeBundle (const juce::File& bundle)
{
    keepBundleLoaded (bundle);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
        return {};

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate, int blockSize)
{
    auto description = describeBundle (bundle);
    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}
} // namespace orvantis::test
