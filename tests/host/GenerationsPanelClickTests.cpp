/*
 * Drives the master plug-in's generations panel from outside, as a host and a user would, and
 * judges the outcome by the MIDI it renders and the state it saves. Generations are planted by
 * editing the saved state, then X events are sent to the plug-in's window at fixed pixel
 * positions. Blocks are rendered by hand between short runs of the message loop, so the clicks and
 * the playback both make progress on the test's thread. Everything here is built on Linux only,
 * and the tests skip without a display.
 */
#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>

#endif

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
/** A generation of the saved state: four quarter notes over one bar at 44.1 kHz. */
std::unique_ptr<juce::XmlElement> savedGeneration (const juce::String& name)
{
    // Each record is a sample position, a byte count and the MIDI bytes, with both integers
    // little-endian as writeInt() stores them. At 44.1 kHz and 120 BPM a quarter note is 22050
    // samples, so the notes start at 0, 22050, 44100 and 66150, and each ends 2050 samples before
    // the next beat. The bar is 88200 samples long, which matches the loop end of 2.0 seconds.
    juce::MemoryOutputStream records;
    for (int i = 0; i < 4; ++i)
    {
        const juce::uint8 on[] = { 0x90, (juce::uint8) (60 + i), 100 };
        const juce::uint8 off[] = { 0x80, (juce::uint8) (60 + i), 0 };
        records.writeInt (i * 22050);
        records.writeInt (3);
        records.write (on, 3);
        records.writeInt (i * 22050 + 20000);
        records.writeInt (3);
        records.write (off, 3);
    }

    auto gen = std::make_unique<juce::XmlElement> ("Gen");
    // The random part keeps ids distinct even when the same clip name is used again.
    gen->setAttribute ("id", juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + name);
    gen->setAttribute ("filename", name + ".mid");
    gen->setAttribute ("transformationType", "Test");
    gen->setAttribute ("algorithmName", "shrinkexpand");
    gen->setAttribute ("generationTempo", 120.0);
    gen->setAttribute ("sampleRateHz", 44100.0);
    gen->setAttribute ("loopStartTime", 0.0);
    gen->setAttribute ("loopEndTime", 2.0);
    gen->setAttribute ("midi", juce::Base64::toBase64 (records.getData(), records.getDataSize()));
    return gen;
}

/** Restores the plug-in with `count` generations added to its own state. */
void restoreWithGenerations (juce::AudioPluginInstance& plugin, int count)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    // The host format wraps the plug-in's own state, so that part is taken out, edited as XML and
    // wrapped again before it goes back.
    const auto own = pluginStateOf (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    // A fatal assertion in a helper leaves only the helper; the calling test carries on, which is
    // why it can be worth checking the saved count afterwards.
    ASSERT_NE (xml, nullptr);

    auto* list = xml->getChildByName ("Generations");
    if (list == nullptr)
        list = xml->createNewChildElement ("Generations");
    // release() hands the element over to the list, which deletes it with the rest of the XML.
    for (int i = 0; i < count; ++i)
        list->addChildElement (savedGeneration ("clip" + juce::String (i)).release());

    juce::MemoryBlock ownState;
    juce::AudioProcessor::copyXmlToBinary (*xml, ownState);
    const auto wrapped = wrapInHostState (ownState);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

// Returns -1 when the state can't be read or has no list, so waiting for 0 is met only by a list
// that is there and empty.
int savedGenerationCount (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto own = pluginStateOf (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr;
    return list != nullptr ? list->getNumChildElements() : -1;
}

/** The deepest mapped window under the root position, starting from `window`. */
::Window windowAt (Display* display, ::Window window, int rootX, int rootY)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return window;

    ::Window found = window;
    // XQueryTree lists children from bottom to top, so going backwards finds the one the user
    // would see first where siblings overlap.
    for (int i = (int) count - 1; i >= 0; --i)
    {
        XWindowAttributes a {};
        int x = 0, y = 0;
        ::Window unused = 0;
        if (XGetWindowAttributes (display, children[i], &a) == 0 || a.map_state != IsViewable)
            continue;
        // A child's position is relative to its parent, so its origin is translated to root
        // coordinates before the comparison.
        XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &unused);
        // The right and bottom edges are exclusive: a child at x 10 with width 5 covers 10 to 14.
        if (rootX >= x && rootY >= y && rootX < x + a.width && rootY < y + a.height)
        {
            // Only the topmost hit is searched further. When no child contains the point, the
            // window passed in is the answer.
            found = windowAt (display, children[i], rootX, rootY);
            break;
        }
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

/** A left click on the plug-in's own window at `point` of the host window, as the X server
    would deliver it. */
void clickInWindow (void* hostWindowHandle, juce::Point<int> point)
{
    // A connection of its own; window ids belong to the X server, so the host window's handle is
    // valid here too.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto host = (::Window) (juce::pointer_sized_uint) hostWindowHandle;
    const auto root = DefaultRootWindow (display);
    int rootX = 0, rootY = 0;
    ::Window unused = 0;
    // The point goes from host window to root coordinates to find the target, then from root to
    // the target's own, because an event carries both positions.
    XTranslateCoordinates (display, host, root, point.x, point.y, &rootX, &rootY, &unused);
    const auto target = windowAt (display, host, rootX, rootY);
    int x = 0, y = 0;
    XTranslateCoordinates (display, root, target, rootX, rootY, &x, &y, &unused);

    // The pointer moves there first, so the panel can register what lies under it before the
    // button goes down.
    XEvent motion {};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = target;
    motion.xmotion.root = root;
    motion.xmotion.time = CurrentTime;
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.x_root = rootX;
    motion.xmotion.y_root = rootY;
    motion.xmotion.same_screen = True;
    // With propagation on, an event that no client selected on the target moves up to an ancestor
    // where one did.
    XSendEvent (display, target, True, PointerMotionMask, &motion);

    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent e {};
        e.xbutton.type = type;
        e.xbutton.display = display;
        e.xbutton.window = target;
        e.xbutton.root = root;
        e.xbutton.time = CurrentTime;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        // X reports the button state from just before the event, so the press carries no button
        // and the release carries button 1.
        e.xbutton.state = type == ButtonRelease ? (unsigned) Button1Mask : 0u;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        // Requests wait in this connection's buffer until flushed; the first flush also sends the
        // motion. The 60 ms that follow let the plug-in handle the press before the release is
        // sent.
        XFlush (display);
        runMessageLoopUntil ([] { return false; }, 60);
    }

    XCloseDisplay (display);
}

juce::MidiBuffer playBlock (juce::AudioPluginInstance& plugin)
{
    // processBlock() reads its input from and writes its output to the same buffer, so it needs
    // the larger of the two channel counts.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, 512);
    audio.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (audio, midi);
    return midi;
}

/** Waits until the bundle has drawn the right panel's margin (it paints its own X window, which
    lags behind the host's on a loaded machine). */
bool waitUntilPanelDrawn (juce::DocumentWindow& window, juce::Component& editor)
{
    // The capture covers the whole host window, so editor coordinates are shifted by the editor's
    // place in it. The tested pixel, x 458, lies 4 pixels inside the panel, which starts at 454.
    const auto offset = editor.getScreenPosition() - window.getScreenPosition();
    return runMessageLoopUntil ([&]
    {
        const auto shot = captureWindow (window.getWindowHandle());
        return shot.isValid() && shot.getPixelAt (offset.x + 458, offset.y + 300).getARGB() == 0xff232323u;
    }, 10000);
}

/** Renders blocks until one carries a note-on or `timeoutMs` passes. */
bool playsWithin (juce::AudioPluginInstance& plugin, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        for (const auto m : playBlock (plugin))
            if (m.getMessage().isNoteOn())
                return true;
        // Gives the message thread time between blocks, so clicks and timers still take effect
        // while the audio is being rendered.
        runMessageLoopUntil ([] { return false; }, 2);
    }
    return false;
}

/** Renders blocks until 100 blocks in a row carry no note-on, or `timeoutMs` passes. */
bool fallsSilentWithin (juce::AudioPluginInstance& plugin, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // A playing clip has quiet blocks too: with a note every 22050 samples, about 43 blocks of 512
    // pass from one note-on to the next. A run of 100 is longer than that gap, so it means
    // playback has stopped.
    int quietBlocks = 0;
    while (juce::Time::getMillisecondCounter() < end && quietBlocks < 100)
    {
        bool noteOn = false;
        for (const auto m : playBlock (plugin))
            noteOn = noteOn || m.getMessage().isNoteOn();
        quietBlocks = noteOn ? 0 : quietBlocks + 1;
        runMessageLoopUntil ([] { return false; }, 1);
    }
    // Separates real silence from a timeout, after which the run is still shorter than 100.
    return quietBlocks >= 100;
}

// Always renders the full number of blocks, unlike playsWithin(), so a result of 0 covers the
// whole stretch.
int noteOnsWithin (juce::AudioPluginInstance& plugin, int blocks)
{
    int count = 0;
    for (int i = 0; i < blocks; ++i)
    {
        for (const auto m : playBlock (plugin))
            count += m.getMessage().isNoteOn() ? 1 : 0;
        runMessageLoopUntil ([] { return false; }, 2);
    }
    return count;
}
} // namespace

TEST (GenerationsPanelInHost, RestoredGenerationsArePlayedDeletedAndBroughtBackThroughTheWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    restoreWithGenerations (*plugin, 2);
    // Confirms that the plug-in accepted the edited state, before any click depends on it.
    ASSERT_EQ (savedGenerationCount (*plugin), 2);

    tolerateXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    tolerateXErrors();
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    window->setContentNonOwned (editor.get(), true);
    window->setVisible (true);
    tolerateXErrors();
    runMessageLoopUntil ([&] { return window->isShowing(); }, 2000);
    ASSERT_TRUE (waitUntilPanelDrawn (*window, *editor));

    // The right panel starts right of the separator (x 454 in the 900-pixel window) and lays its
    // buttons out in two rows at this width.
    const auto offset = editor->getScreenPosition() - window->getScreenPosition();
    // Turns a point in the panel into one in the host window: `selectAll` at (290, 96) is editor
    // point (744, 96) plus the editor's offset. A change to the panel's layout means changing
    // these numbers.
    auto at = [offset] (int x, int y) { return offset + juce::Point<int> (454 + x, y); };
    const auto selectAll = at (290, 96), playSelected = at (55, 96), deleteAll = at (78, 132);

    // Silence before the first click shows that the notes heard later come from the click.
    EXPECT_EQ (noteOnsWithin (*plugin, 20), 0);
    clickInWindow (window->getWindowHandle(), selectAll);
    clickInWindow (window->getWindowHandle(), playSelected);
    EXPECT_TRUE (playsWithin (*plugin, 10000)) << "the ticked generations play through the host output";

    clickInWindow (window->getWindowHandle(), playSelected); // now Stop Selected
    EXPECT_TRUE (fallsSilentWithin (*plugin, 10000));

    clickInWindow (window->getWindowHandle(), deleteAll);
    // The saved state is polled because the click is handled by the message loop, not within the
    // call that sends it.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 0; }, 2000));
    clickInWindow (window->getWindowHandle(), deleteAll); // "Undo?"
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 2; }, 5000));

    const auto shot = captureWindow (window->getWindowHandle());
    auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile ("Host-RightPanel-after-undo.png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream would append to an existing file, so an earlier screenshot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));

    // The window lets go of the editor first, and its events are drained while its handle still
    // exists. The plug-in was declared earlier and outlives both.
    window->clearContentComponent();
    drainWindowEvents (window->getWindowHandle());
    window.reset();
    editor.reset();
    runMessageLoopUntil ([] { return false; }, 20);
}

/** The master's window shown in a host window, as a DAW shows it. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& plugin)
    {
        tolerateXErrors();
        editor.reset (plugin.createEditorIfNeeded());
        tolerateXErrors();
        // Leaves `window` null and `drawn` false, so a test has to check both `editor` and `drawn`
        // before it clicks.
        if (editor == nullptr)
            return;
        window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);
        tolerateXErrors();
        runMessageLoopUntil ([this] { return window->isShowing(); }, 2000);
        drawn = waitUntilPanelDrawn (*window, *editor);
    }

    ~HostWindow()
    {
        // The window is missing when no editor could be created, and then there is nothing to
        // detach or drain.
        if (window != nullptr)
        {
            window->clearContentComponent();
            drainWindowEvents (window->getWindowHandle());
        }
        window.reset();
        editor.reset();
        runMessageLoopUntil ([] { return false; }, 20);
    }

    /** Clicks at a point of the editor. */
    void click (juce::Point<int> editorPoint)
    {
        // Takes editor coordinates, while clickInWindow() expects a point of the host window. The
        // wait afterwards lets the panel finish reacting before the next click.
        clickInWindow (window->getWindowHandle(), editor->getScreenPosition() - window->getScreenPosition() + editorPoint);
        runMessageLoopUntil ([] { return false; }, 250);
    }

    void save (const juce::String& name)
    {
        const auto shot = captureWindow (window->getWindowHandle());
        auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    // True only once the panel's margin was seen on screen within the 10 seconds
    // waitUntilPanelDrawn() allows.
    bool drawn = false;
};

TEST (GenerationsPanelInHost, AGenerationRoutedToAReceiverInTheSameHostPlaysThere)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto receiver = loadBundle (receiverFxBundle());
    ASSERT_NE (receiver, nullptr);
    playBlock (*receiver);

    auto master = loadBundle (masterBundle());
    ASSERT_NE (master, nullptr);
    restoreWithGenerations (*master, 1);

    // Declared after both plug-ins, so it is destroyed first, and the editor is gone before the
    // master that created it.
    HostWindow shown (*master);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);
    const juce::Point<int> panel (454, 0);

    // This point is relative to the panel and lands at editor x 480; the row's clicks below use
    // editor coordinates directly.
    shown.click (panel + juce::Point<int> (26, 24)); // the receiver routing switch
    shown.click ({ 548, 203 });                     // the row's chip of the receiver in slot 1
    shown.save ("Host-RightPanel-routed-to-receiver");

    // Reads the routing from the saved state, so it shows that the click changed what a project
    // would store and not just what the panel draws.
    const auto routed = [&]
    {
        juce::MemoryBlock hostState;
        master->getStateInformation (hostState);
        const auto own = pluginStateOf (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
        const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr;
        const auto* gen = list != nullptr ? list->getChildElement (0) : nullptr;
        return gen != nullptr && gen->getStringAttribute ("targetReceiverUuid").isNotEmpty();
    };
    EXPECT_TRUE (runMessageLoopUntil (routed, 5000)) << "routed by the click";

    shown.click ({ 602, 203 }); // the row's Play: armed, and started at once while the host is stopped
    int receiverNoteOns = 0, masterNoteOns = 0;
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // Both plug-ins are rendered in every pass, the master first, so the receiver's block comes
    // after the one that may have sent it notes. The loop stops at the receiver's first note-on,
    // and the master's note-ons are counted over the same passes, which is what the final check
    // for 0 covers.
    while (receiverNoteOns == 0 && juce::Time::getMillisecondCounter() < end)
    {
        for (const auto m : playBlock (*master))
            masterNoteOns += m.getMessage().isNoteOn() ? 1 : 0;
        for (const auto m : playBlock (*receiver))
            receiverNoteOns += m.getMessage().isNoteOn() ? 1 : 0;
        runMessageLoopUntil ([] { return false; }, 2);
    }

    EXPECT_GT (receiverNoteOns, 0) << "the receiver plays the routed generation";
    EXPECT_EQ (masterNoteOns, 0) << "nothing of it on the master's own output";
}
#endif
