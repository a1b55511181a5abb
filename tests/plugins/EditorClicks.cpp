#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace orvantis::test
{
namespace
{
/** A generation of the saved state. */
std::unique_ptr<juce::XmlElement> savedGeneration (const juce::String& name, const juce::MidiBuffer& clip, double loopEnd)
{
    juce::MemoryOutputStream records;
    for (const auto metadata : clip)
    {
        records.writeInt (metadata.samplePosition);
        records.writeInt (metadata.numBytes);
        records.write (metadata.data, (size_t) metadata.numBytes);
    }

    auto gen = std::make_unique<juce::XmlElement> ("Gen");
    gen->setAttribute ("id", juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + name);
    gen->setAttribute ("filename", name + ".mid");
    gen->setAttribute ("transformationType", "Test");
    gen->setAttribute ("algorithmName", "shrinkexpand");
    gen->setAttribute ("generationTempo", 120.0);
    gen->setAttribute ("sampleRateHz", 44100.0);
    gen->setAttribute ("loopStartTime", 0.0);
    gen->setAttribute ("loopEndTime", loopEnd);
    gen->setAttribute ("midi", juce::Base64::toBase64 (records.getData(), records.getDataSize()));
    return gen;
}

/** The deepest mapped window under the root position, starting from `window`. */
/** Where a synthetic pointer event lands: the X window under the pointer and the point in it
    and on the root window. */
struct PointerSpot
{
    Display* display;
    ::Window target, root;
    int x, y, rootX, rootY;
};

/** Addresses a motion or a button event (they name these fields alike) to `spot`. */
template <typename PointerEvent> void aimAt (PointerEvent& event, int type, const PointerSpot& spot)
{
    event.type = type;
    event.display = spot.display;
    event.window = spot.target;
    event.root = spot.root;
    event.time = CurrentTime;
    event.x = spot.x;
    event.y = spot.y;
    event.x_root = spot.rootX;
    event.y_root = spot.rootY;
    event.same_screen = True;
}

::Window windowAt (Display* display, ::Window window, int rootX, int rootY)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return window;

    ::Window found = window;
    for (int i = (int) count - 1; i >= 0; --i)
    {
        XWindowAttributes a {};
        int x = 0, y = 0;
        ::Window unused = 0;
        if (XGetWindowAttributes (display, children[i], &a) == 0 || a.map_state != IsViewable)
            continue;
        XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &unused);
        if (rootX >= x && rootY >= y && rootX < x + a.width && rootY < y + a.height)
        {
            found = windowAt (display, children[i], rootX, rootY);
            break;
        }
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

/** Waits until the bundle has drawn the right panel's margin (it paints its own X window, which
    lags behind the host's on a loaded machine). */
bool waitUntilPanelDrawn (juce::DocumentWindow& window, juce::Component& editor)
{
    const auto offset = editor.getScreenPosition() - window.getScreenPosition();
    return runMessageLoopUntil (
        [&]
        {
            const auto shot = captureWindow (window.getWindowHandle());
            return shot.isValid() && shot.getPixelAt (offset.x + 458, offset.y + 300).getARGB() == 0xff232323u;
        });
}
} // namespace

std::unique_ptr<juce::XmlElement> savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto own = pluginStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
}

void restoreEdited (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = savedState (plugin);
    ASSERT_NE (xml, nullptr);
    edit (*xml);

    juce::MemoryBlock ownState;
    juce::AudioProcessor::copyXmlToBinary (*xml, ownState);
    const auto wrapped = wrapInHostState (ownState);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

void restoreWithGenerations (juce::AudioPluginInstance& plugin, const juce::Array<juce::MidiBuffer>& clips, double loopEndSeconds)
{
    restoreEdited (plugin,
                   [&] (juce::XmlElement& xml)
                   {
                       auto* list = xml.getChildByName ("Generations");
                       if (list == nullptr)
                           list = xml.createNewChildElement ("Generations");
                       for (int i = 0; i < clips.size(); ++i)
                           list->addChildElement (savedGeneration ("clip" + juce::String (i), clips[i], loopEndSeconds).release());
                   });
}

juce::MidiBuffer fourQuarterNotes()
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 22050);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 22050 + 20000);
    }
    return midi;
}

int savedGenerationCount (juce::AudioPluginInstance& plugin)
{
    const auto xml = savedState (plugin);
    const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr;
    return list != nullptr ? list->getNumChildElements() : -1;
}

juce::StringArray savedTransformationTypes (juce::AudioPluginInstance& plugin)
{
    const auto xml = savedState (plugin);
    juce::StringArray types;
    if (const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr)
        for (const auto* gen : list->getChildIterator())
            types.add (gen->getStringAttribute ("transformationType"));
    return types;
}

void saveScreenshot (const juce::Image& shot, const juce::String& name)
{
    auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shot, out);
}

void clickInWindow (void* hostWindowHandle, juce::Point<int> point)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto host = (::Window) (juce::pointer_sized_uint) hostWindowHandle;
    const auto root = DefaultRootWindow (display);
    int rootX = 0, rootY = 0;
    ::Window unused = 0;
    XTranslateCoordinates (display, host, root, point.x, point.y, &rootX, &rootY, &unused);
    const auto target = windowAt (display, host, rootX, rootY);
    int x = 0, y = 0;
    XTranslateCoordinates (display, root, target, rootX, rootY, &x, &y, &unused);

    const PointerSpot spot { display, target, root, x, y, rootX, rootY };
    XEvent motion {};
    aimAt (motion.xmotion, MotionNotify, spot);
    XSendEvent (display, target, True, PointerMotionMask, &motion);

    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent e {};
        aimAt (e.xbutton, type, spot);
        e.xbutton.state = type == ButtonRelease ? (unsigned) Button1Mask : 0u;
        e.xbutton.button = Button1;
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XSync (display, False);
        drainWindowEvents (hostWindowHandle);
    }

    XCloseDisplay (display);
}

HostWindow::HostWindow (juce::AudioPluginInstance& plugin, Wait wait)
{
    tolerateXErrors();
    editor.reset (plugin.createEditorIfNeeded());
    tolerateXErrors();
    if (editor == nullptr)
        return;
    window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    window->setContentNonOwned (editor.get(), true);
    window->setVisible (true);
    tolerateXErrors();
    runMessageLoopUntil ([this] { return window->isShowing(); });
    if (wait == Wait::untilPanelDrawn)
        drawn = waitUntilPanelDrawn (*window, *editor);
    else
        drainWindowEvents (window->getWindowHandle());
}

HostWindow::~HostWindow()
{
    if (window != nullptr)
    {
        window->clearContentComponent();
        // Under load the resizes' configure events arrive late; their queued callbacks point
        // into the editor's embedding and must run before it is deleted.
        drainWindowEvents (window->getWindowHandle());
    }
    window.reset();
    editor.reset();
    runPendingMessages();
}

bool HostWindow::resizeTo (int width, int height)
{
    editor->setSize (width, height);
    drainWindowEvents (window->getWindowHandle());
    return runMessageLoopUntil ([this, width, height] { return editor->getWidth() == width && editor->getHeight() == height; });
}

void HostWindow::click (juce::Point<int> editorPoint)
{
    clickInWindow (window->getWindowHandle(), editor->getScreenPosition() - window->getScreenPosition() + editorPoint);
    drainWindowEvents (window->getWindowHandle());
}

juce::Colour HostWindow::pixelAt (juce::Point<int> point)
{
    const auto shot = captureWindow (window->getWindowHandle());
    const auto offset = editor->getScreenPosition() - window->getScreenPosition();
    return shot.isValid() ? shot.getPixelAt (offset.x + point.x, offset.y + point.y) : juce::Colour();
}

void HostWindow::save (const juce::String& name)
{
    saveScreenshot (captureWindow (window->getWindowHandle()), name);
}
} // namespace orvantis::test
