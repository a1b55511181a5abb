// The master bundle in a host window, used the way a producer uses it: the host plays MIDI into
// it while its transport runs (auto-record), the phrase appears in the window's piano roll, and a
// click on the window's play button starts the phrase on the host's next bar line.

#include "PluginHost.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

/** The host side: the shared block driver runs the plug-in's blocks and moves the transport;
    the note-ons of the output are kept at their host sample time and position. */
struct HostTransport
{
    explicit HostTransport (juce::AudioPluginInstance& plugin) : driver (plugin, rate, blockSize) {}

    void setPlaying (bool playing, double fromPpq)
    {
        driver.playHead().setPpqPosition (fromPpq);
        driver.playHead().setPlaying (playing);
    }

    double ppq() const { return driver.playHead().getPpqPosition(); }

    /** One block with `input`. */
    void block (const juce::MidiBuffer& input = {})
    {
        const auto samples = driver.getSamplesProcessed();
        const auto position = ppq();
        for (const auto m : driver.processBlock (input))
            if (m.getMessage().isNoteOn())
                noteOns.push_back ({ samples + m.samplePosition, position + m.samplePosition * tempo / 60.0 / rate });
    }

    struct NoteOn { juce::int64 sample; double ppq; };

    BlockDriver driver;
    std::vector<NoteOn> noteOns;
};

/** A left click at a point of a native window, delivered to the deepest X window under it (the
    plug-in's own window inside the host's), as the X server delivers a real click. */
void clickWindowAt (void* nativeWindowHandle, juce::Point<int> point)
{
   #if JUCE_LINUX
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    auto target = (::Window) (juce::pointer_sized_uint) nativeWindowHandle;
    int x = point.x, y = point.y;
    for (;;)
    {
        ::Window child = 0;
        int cx = 0, cy = 0;
        XTranslateCoordinates (display, target, target, x, y, &cx, &cy, &child);
        if (child == 0)
            break;
        ::Window ignored = 0;
        XTranslateCoordinates (display, target, child, x, y, &cx, &cy, &ignored);
        target = child;
        x = cx;
        y = cy;
    }

    ::Window root = 0, ignored = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, target, DefaultRootWindow (display), x, y, &rootX, &rootY, &ignored);
    root = DefaultRootWindow (display);

    const auto send = [&] (int type, unsigned int state)
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = target;
        event.xbutton.root = root;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.state = state;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush (display);
    };
    send (ButtonPress, 0);
    XSync (display, False);
    drainWindowEvents (nativeWindowHandle);
    send (ButtonRelease, Button1Mask);
    XCloseDisplay (display);
   #else
    juce::ignoreUnused (nativeWindowHandle, point);
   #endif
}

/** Pixels of the note blue (notes are drawn in it, shaded by velocity) inside `area`. */
int notePixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            if (c.getBlue() > 120 && c.getBlue() > c.getRed() + 50)
                ++count;
        }
    return count;
}
} // namespace

TEST (MasterRecordPlayHost, AHostRecordingAppearsInTheRollAndThePlayButtonStartsItOnTheBar)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    HostTransport host (*plugin);

    tolerateXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    window->setContentNonOwned (editor.get(), true);
    window->setVisible (true);
    tolerateXErrors();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing(); }));
    drainWindowEvents (window->getWindowHandle());

    const auto editorOffset = editor->getScreenPosition() - window->getScreenPosition();
    const juce::Rectangle<int> rollNotes (editorOffset.x + 64, editorOffset.y + 180, 340, 110);
    const auto before = captureWindow (window->getWindowHandle());
    ASSERT_TRUE (before.isValid());
    EXPECT_LT (notePixels (before, rollNotes), 20) << "the roll starts empty";

    // Record: auto-record is on by default, so the host's start starts the take.
    host.setPlaying (true, 0.0);
    const int notes[] = { 60, 64, 67, 72 };
    for (int b = 0; b < (int) (2.0 * rate / blockSize); ++b)
    {
        juce::MidiBuffer input;
        const int beat = (int) (host.ppq());
        const bool beatStartsHere = std::floor (host.ppq() + blockSize * tempo / 60.0 / rate) > std::floor (host.ppq()) || b == 0;
        if (beatStartsHere && beat < 4)
            input.addEvent (juce::MidiMessage::noteOn (1, notes[b == 0 ? 0 : juce::jmin (3, beat + 1)], (juce::uint8) 100), 0);
        if (b % 40 == 30)
            for (auto n : notes)
                input.addEvent (juce::MidiMessage::noteOff (1, n), 0);
        host.block (input);
    }
    host.setPlaying (false, host.ppq());
    host.block();
    drainWindowEvents (window->getWindowHandle());

    juce::Image shown;
    runMessageLoopUntil ([&]
    {
        shown = captureWindow (window->getWindowHandle());
        return shown.isValid() && notePixels (shown, rollNotes) > 100;
    });
    if (shown.isValid())
    {
        auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile ("Host-MasterEditor-recorded-phrase.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shown, out);
    }
    EXPECT_GT (notePixels (shown, rollNotes), 200) << "the recorded notes are drawn in the roll";

    // Auto-record off (its switch), so the next host start does not record over the take.
    clickWindowAt (window->getWindowHandle(), editorOffset + juce::Point<int> (48, 98));
    drainWindowEvents (window->getWindowHandle());

    // Play: the host runs from the middle of a bar; the click waits for the next bar line.
    host.setPlaying (true, 1.0);
    host.noteOns.clear();
    host.block();
    clickWindowAt (window->getWindowHandle(), editorOffset + juce::Point<int> (108, 57));
    drainWindowEvents (window->getWindowHandle());
    for (int b = 0; b < (int) (4.0 * rate / blockSize); ++b)
        host.block();

    ASSERT_FALSE (host.noteOns.empty()) << "the phrase plays";
    const double firstPpq = host.noteOns.front().ppq;
    EXPECT_GE (firstPpq, 4.0 - 1.0e-6) << "nothing before the bar line";
    EXPECT_LT (firstPpq, 4.0 + 0.15) << "it starts on the bar line";

    window->clearContentComponent();
    drainWindowEvents (window->getWindowHandle());
    window.reset();
    editor.reset();
    runPendingMessages();
}
