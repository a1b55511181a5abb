#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <iosfwd>
#include <memory>

namespace orvantis::test
{
/** The three bundles this build made. */
juce::File masterBundle();
juce::File receiverInstrumentBundle();
juce::File receiverFxBundle();

/** A bundle in a table of cases, its label naming the case in the test's name. */
struct NamedBundle
{
    const char* label;
    juce::File (*bundle)();
};

void PrintTo (const NamedBundle& namedBundle, std::ostream* out);

/** Scans one bundle; the description of its single plug-in, or nothing when it does not load. */
std::unique_ptr<juce::PluginDescription> describeBundle (const juce::File& bundle);

/** Loads the bundle's plug-in as a host does, prepared at the given rate and block size. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate = 44100.0, int blockSize = 512);

/** Renders one silent block of `samples` with `midi` as the host's input; what the plug-in put out. */
juce::MidiBuffer playBlock (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi = {}, int samples = 512);

/** Runs the effect receiver in a forked host until it has registered (it then creates `ready`) and
    kills that host as a crash would, so its slot is left behind; the dead host's process id, or -1
    when it never got that far. */
long long receiverHostKilledOnceRegistered (const juce::File& ready);

/** Keeps the test process alive through X errors: the default Xlib handler ends the process,
    and each JUCE copy (the host's and every bundle's) swaps the handler as its windows come and go. */
void tolerateXErrors();

/** Whether a wait for a window's events also wakes each bundle's own connection to the X server
    every round (as a host's run loop would for whatever reaches its socket), or leaves the
    bundles to read what waits in their own queues themselves. */
enum class BundleConnections
{
    woken,
    leftAlone
};

/** Runs the message loop until the X events sent to the host are handled and the callbacks they
    post have run, or the EventDeadline passes; the native window (still alive) is used to wake
    the host, or one of the host's own windows when a plug-in opened it. JUCE's X embedding
    posts callbacks that hold a raw pointer to the embedding component, so a plug-in's editor
    must not be deleted while any of them are still queued. */
void drainWindowEvents (void* nativeWindowHandle, BundleConnections bundles = BundleConnections::woken);

/** Sends a wake event (a client message nothing handles) to the X window `window` and every
    window inside it, through `display` (an X Display*): each goes to the connection of the
    client that made that window, so a bundle that owns one of them reads its connection again. */
void wakeWindowTree (void* display, unsigned long window);

/** What the screen shows of a native window (an X screenshot), or an invalid image. */
juce::Image captureWindow (void* nativeWindowHandle);

/** The host's wrapping of a plug-in's own state bytes, as JUCE's VST3 hosting keeps it
    (the component state, Base64 inside a "VST3PluginState" element). */
juce::MemoryBlock wrapInHostState (const juce::MemoryBlock& pluginState);

/** The plug-in's own state bytes inside the host's wrapping; empty when there are none. */
juce::MemoryBlock pluginStateOf (const juce::MemoryBlock& hostState);

/** A play head a test moves by hand, as a host's transport would. */
class ManualPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    PositionInfo position;
};
} // namespace orvantis::test
