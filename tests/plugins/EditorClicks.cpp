/*
 * Drives a plug-in bundle's editor from outside through Xlib: it shows the editor in a host
 * window, sends it clicks, keys and file drops, and takes pictures of the result. Some input is
 * sent straight to the X window under a point with XSendEvent; the rest is faked with XTest and
 * takes the server's normal route. The bundle paints and answers in its own time, so the helpers
 * drain events and wait for conditions after a gesture. Much of what a gesture achieved is read
 * from the plug-in's saved state, which can also be edited and restored to seed generations.
 */
#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/ForkedProcess.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "helpers/TestPhraseFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#if JUCE_LINUX
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace orvantis::test
{
namespace
{
/** A generation of the saved state. */
std::unique_ptr<juce::XmlElement> savedGeneration (const juce::String& name, const juce::MidiBuffer& clip, double loopEnd)
{
    // Each event becomes two 32-bit integers, sample position and byte count, followed by the raw
    // MIDI bytes. A three-byte note-on therefore takes 11 bytes.
    juce::MemoryOutputStream records;
    for (const auto metadata : clip)
    {
        records.writeInt (metadata.samplePosition);
        records.writeInt (metadata.numBytes);
        records.write (metadata.data, (size_t) metadata.numBytes);
    }

    auto gen = std::make_unique<juce::XmlElement> ("Gen");
    // The random prefix keeps ids apart when later calls use the same clip names again.
    gen->setAttribute ("id", juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + name);
    gen->setAttribute ("filename", name + ".mid");
    gen->setAttribute ("transformationType", "Test");
    gen->setAttribute ("algorithmName", "shrinkexpand");
    gen->setAttribute ("generationTempo", 120.0);
    // Declares that the positions written above count samples at 44.1 kHz, so a two-second loop
    // spans 88200 of them.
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
    // Both pairs name the same pixel: x and y count from the target's origin, rootX and rootY from
    // the root's.
    int x, y, rootX, rootY;
};

/** Addresses a motion or a button event (they name these fields alike) to `spot`. */
template <typename PointerEvent> void aimAt (PointerEvent& event, int type, const PointerSpot& spot)
{
    // The button fields are left alone, so the caller passes a zeroed event and fills in state and
    // button itself.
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

/** The window `window` lies in; 0 for a root window, or when the server does not know it. */
::Window parentOf (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    // Xlib allocates the list and leaves the pointer null for a window without children.
    if (children != nullptr)
        XFree (children);
    return window == root ? 0 : parent;
}

::Window windowAt (Display* display, ::Window window, int rootX, int rootY)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A window that cannot be queried counts as the deepest one, so the caller still gets a window
    // to send to.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return window;

    ::Window found = window;
    // XQueryTree lists children from bottom to top. Walking backwards meets the topmost one first,
    // which is the one a real pointer would hit where siblings overlap.
    for (int i = (int) count - 1; i >= 0; --i)
    {
        XWindowAttributes a {};
        int x = 0, y = 0;
        ::Window unused = 0;
        // A child can vanish after the listing, and an unmapped one, or one with an unmapped
        // ancestor, cannot receive the pointer.
        if (XGetWindowAttributes (display, children[i], &a) == 0 || a.map_state != IsViewable)
            continue;
        // Gives the child's top left corner on the root. The test below is half open: a child at x
        // 50 with width 100 covers 50 to 149.
        XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &unused);
        if (rootX >= x && rootY >= y && rootX < x + a.width && rootY < y + a.height)
        {
            // Returns the child itself when none of its own children lies under the point. The
            // siblings further down the stack are covered there, so the search stops.
            found = windowAt (display, children[i], rootX, rootY);
            break;
        }
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

/** The window under `rootX`, `rootY` from `window` down that takes drops (it carries the
    XdndAware property), as a file browser looks for one; 0 when there is none. */
::Window dropTargetAt (Display* display, ::Window window, int rootX, int rootY)
{
    const auto aware = XInternAtom (display, "XdndAware", False);
    // Starts at the deepest window under the point and climbs, because the property may sit on a
    // parent of the window that is drawn there.
    for (auto w = windowAt (display, window, rootX, rootY); w != 0;)
    {
        int count = 0;
        auto* properties = XListProperties (display, w, &count);
        // A window without properties gives a null list and a count of zero; the range is then
        // empty and the search finds nothing.
        const auto found = std::find (properties, properties + count, aware) != properties + count;
        if (properties != nullptr)
            XFree (properties);
        if (found)
            return w;

        // The climb ends at the window it was given, so the window manager's frame around it is
        // not considered.
        w = w == window ? 0 : parentOf (display, w);
    }
    return 0;
}

/** The far side of X's drag and drop, as a file browser plays it: it owns the drag's selection,
    which holds the file's URI, and talks to the target window in client messages. */
class FileDragSource
{
public:
    FileDragSource (Display* displayToUse, ::Window targetWindow, const juce::File& file)
        : display (displayToUse),
          target (targetWindow),
          uri ("file://" + file.getFullPathName() + "\r\n"),
          source (XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0))
    {
        // The target asks the owner of this selection for the data, so ownership is taken before
        // the first drag message. The owning window is tiny and stays unmapped.
        XSetSelectionOwner (display, atom ("XdndSelection"), source, CurrentTime);
    }

    // Destroying the owner also gives up the selection. The display must still be open here.
    ~FileDragSource() { XDestroyWindow (display, source); }

    // The second value carries protocol version 3 in its top byte; its lowest bit is clear because
    // the single type offered is listed in the message itself.
    void enter() { send ("XdndEnter", { (long) source, 3L << 24, (long) atom ("text/uri-list"), 0, 0 }); }
    void moveTo (int rootX, int rootY)
    {
        // The root position is packed into one value, x in the upper 16 bits: 300, 200 becomes
        // 19661000. Both must be non-negative, or the sign of y would overwrite x.
        send ("XdndPosition", { (long) source, 0, (rootX << 16) | rootY, CurrentTime, (long) atom ("XdndActionCopy") });
    }
    void drop() { send ("XdndDrop", { (long) source, 0, CurrentTime, 0, 0 }); }

    /** Runs the message loop until `answered` says the target has answered, waking the target
        on each turn: a message the bundle pulled into its Xlib queue with another round trip
        waits there until its socket wakes it again, and its answer waits in its output buffer
        until it reads its connection once more. */
    bool waitForAnswer (const std::function<bool()>& answered)
    {
        return runMessageLoopUntil (
            [&]
            {
                if (answered())
                    return true;
                wakeWindowTree (display, target);
                return false;
            });
    }

    /** Answers what the target asked for since the last call; true once it said the drop is done. */
    bool serviceUntilFinished()
    {
        // XNextEvent blocks on an empty queue, so XPending is asked before each read. The whole
        // queue is handled in one call, and events of other kinds are dropped.
        while (XPending (display) > 0)
        {
            XEvent e {};
            XNextEvent (display, &e);
            if (e.type == SelectionRequest)
                answer (e.xselectionrequest);
            else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndStatus"))
                ++statuses;
            else if (e.type == ClientMessage && e.xclient.message_type == atom ("XdndFinished"))
                finished = true;
        }
        // Stays true once set, so a later call without new events gives the same answer.
        return finished;
    }

    // Running counts: a caller notes one before a step and waits for it to grow, which tells a new
    // answer from an old one.
    int selectionsSent = 0, statuses = 0;

private:
    Atom atom (const char* name) { return XInternAtom (display, name, False); }

    void send (const char* type, std::initializer_list<long> data)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom (type);
        // With format 32 Xlib takes the data as longs, even where a long has 64 bits. The message
        // has room for five, so no list may be longer.
        e.xclient.format = 32;
        std::copy (data.begin(), data.end(), e.xclient.data.l);
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events it selected.
        XSendEvent (display, target, False, NoEventMask, &e);
        // The message would otherwise sit in this connection's output buffer while the message
        // loop waits for the answer.
        XFlush (display);
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that it gets no data. It stays so for any type other than the
        // URI list, and such a request is still answered, so the requestor is not left waiting.
        reply.xselection.property = None;
        if (request.target == atom ("text/uri-list"))
        {
            // The data must be on the requestor's window before the notification goes out, because
            // that is its signal to read. The length is in bytes and leaves out the terminating
            // null.
            XChangeProperty (display, request.requestor, request.property, request.target, 8, PropModeReplace,
                             (const unsigned char*) uri.toRawUTF8(), (int) uri.getNumBytesAsUTF8());
            reply.xselection.property = request.property;
            ++selectionsSent;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    Display* display;
    ::Window target;
    juce::String uri;
    ::Window source;
    bool finished = false;
};

// Where the Pro tab lays out its parts in a window 900 x 1000.
const juce::Point<int> proTabButton { 135, 339 }, proGenerate { 271, 721 };

/** The Pro tab's card that shows `name`, where the tab lays it out; the origin for no card. */
juce::Point<int> proCard (const juce::String& name)
{
    // The cell's place in this table gives its position: "Acid" is row 0, column 3, so 264, 392;
    // "Extract Bass" is row 1, column 1, so 126, 462.
    const juce::String rows[2][5] { { "Shuffle", "Var. Markov", "Variation Y", "Acid", "Chord2Mel" },
                                    { "Gen. Chords", "Extract Bass", "Extract Motif", "Time Stretch", {} } };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column)
            if (rows[row][column] == name)
                return { 57 + 69 * column, 392 + 70 * row };
    return {};
}

/** The Pro tab's chip for `count` variations (1 to 8, in two rows of four). */
juce::Point<int> proVariationsChip (int count)
{
    // Count 6 is the second chip of the second row: 36 + 26 = 62 and 708 + 26 = 734.
    return { 36 + 26 * ((count - 1) % 4), 708 + 26 * ((count - 1) / 4) };
}

/** Whether two pictures of the window are alike, pixel for pixel. */
bool alike (const juce::Image& a, const juce::Image& b)
{
    // Two failed captures are not alike, so settledShot cannot take a run of them for a still
    // picture.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Where `point` of `window` lies on the root window. */
juce::Point<int> onRoot (Display* display, ::Window window, juce::Point<int> point)
{
    int rootX = 0, rootY = 0;
    ::Window unused = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), point.x, point.y, &rootX, &rootY, &unused);
    return { rootX, rootY };
}

/** Returns once the window manager has handled every event the server gave it before now: it
    answers a request for a window's frame sizes in turn with the rest. */
void waitForWindowManager (Display* display)
{
    // A new window has no extents property yet, so the property can appear only as the answer to
    // the request below.
    const auto probe = XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0);
    const auto extents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with the masks a window manager selects there, which is how it
    // receives requests from clients.
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync (display, False);

    pollUntil (
        [&]
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            // The type comes back as None while the property is missing. The length of 4 counts
            // 32-bit units, one for each side of the frame.
            XGetWindowProperty (display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &count, &remaining, &data);
            if (data != nullptr)
                XFree (data);
            return type != None;
        });
    XDestroyWindow (display, probe);
    XSync (display, False);
}

/** Waits until the bundle has drawn the right panel's margin (it paints its own X window, which
    lags behind the host's on a loaded machine). */
bool waitUntilPanelDrawn (juce::DocumentWindow& window, juce::Component& editor)
{
    const auto offset = editor.getScreenPosition() - window.getScreenPosition();
    return runMessageLoopUntil (
        [&]
        {
            // The capture is in window coordinates, so the editor's offset is added to its point
            // 458, 300. The colour must match exactly; a window not painted yet keeps the loop
            // waiting.
            const auto shot = captureWindow (window.getWindowHandle());
            return shot.isValid() && shot.getPixelAt (offset.x + 458, offset.y + 300).getARGB() == 0xff232323u;
        });
}
} // namespace

std::unique_ptr<juce::XmlElement> savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    // The host's format wraps the plug-in's own state, and only the inner part is JUCE's binary
    // XML. The result is null when that part does not parse.
    const auto own = pluginStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
}

void restoreEdited (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = savedState (plugin);
    // A fatal assertion returns from this function only; the caller goes on unless it checks for
    // failures itself.
    ASSERT_NE (xml, nullptr);
    edit (*xml);

    juce::MemoryBlock ownState;
    juce::AudioProcessor::copyXmlToBinary (*xml, ownState);
    // Undoes the two steps of savedState in reverse: XML to binary, then the host's wrapper around
    // it.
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
                       // The clips follow any generations already in the list, named clip0, clip1
                       // and so on. The list takes ownership of each element, hence the release.
                       for (int i = 0; i < clips.size(); ++i)
                           list->addChildElement (savedGeneration ("clip" + juce::String (i), clips[i], loopEndSeconds).release());
                   });
}

int savedGenerationCount (juce::AudioPluginInstance& plugin)
{
    const auto xml = savedState (plugin);
    const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr;
    // -1 means that the state or its list is missing, which differs from a list with no entries.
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

bool firstGenerationRouted (juce::AudioPluginInstance& plugin)
{
    const auto xml = savedState (plugin);
    const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr;
    const auto* gen = list != nullptr ? list->getChildElement (0) : nullptr;
    // A missing attribute reads as an empty string, so a generation without a target counts as not
    // routed.
    return gen != nullptr && gen->getStringAttribute ("targetReceiverUuid").isNotEmpty();
}

juce::MemoryBlock projectMadeInTheProTab (const juce::String& phraseFileName, std::initializer_list<const char*> cards)
{
    auto maker = loadBundle (masterBundle());
    if (maker == nullptr)
        return {};
    {
        // The inner scope closes the window before the state is read. The steps run in order and
        // stop at the first that fails, and the caller then gets an empty block.
        HostWindow shown (*maker);
        if (! shown.drawn || ! shown.dropPhrase (phraseFileName) || ! shown.generateInProTab (cards) || ! shown.resizeTo (900, 600))
            return {};
    }
    juce::MemoryBlock state;
    maker->getStateInformation (state);
    return state;
}

juce::MidiBuffer testPhraseAsPlayed (const juce::String& fileName, double sampleRate)
{
    const auto folder = home().getChildFile ("phrases");
    if (! writeTestPhrases (folder))
        return {};
    auto file = readMidiFile (folder.getChildFile ("Assets").getChildFile ("MIDI").getChildFile (fileName));
    // Applies the file's own tempo to turn ticks into seconds; an event at 1.5 s then lands on
    // sample 66150 at 44.1 kHz.
    file.convertTimestampTicksToSeconds();

    // addEvent keeps the buffer sorted by position, so the tracks can be merged one after another.
    // Tempo and other non-note events are left out.
    juce::MidiBuffer played;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
            if (event->message.isNoteOnOrOff())
                played.addEvent (event->message, juce::roundToInt (event->message.getTimeStamp() * sampleRate));
    return played;
}

void saveScreenshot (const juce::Image& shot, const juce::String& name)
{
    auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // JUCE's file stream appends to an existing file, which would leave the old picture at the
    // front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shot, out);
}

void clickInWindow (void* hostWindowHandle, juce::Point<int> point, const std::function<void()>& whileQueued, BundleConnections bundles)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto host = (::Window) (juce::pointer_sized_uint) hostWindowHandle;
    const auto root = DefaultRootWindow (display);
    int rootX = 0, rootY = 0;
    ::Window unused = 0;
    // The point goes to root coordinates first, because the window under it may be nested at an
    // offset inside the host's; it is then turned into that window's own coordinates.
    XTranslateCoordinates (display, host, root, point.x, point.y, &rootX, &rootY, &unused);
    const auto target = windowAt (display, host, rootX, rootY);
    int x = 0, y = 0;
    XTranslateCoordinates (display, root, target, rootX, rootY, &x, &y, &unused);

    const PointerSpot spot { display, target, root, x, y, rootX, rootY };
    XEvent motion {};
    aimAt (motion.xmotion, MotionNotify, spot);
    // Puts the pointer at the spot before the press. With propagation on, the event climbs to the
    // nearest ancestor that selects such events if the target does not.
    XSendEvent (display, target, True, PointerMotionMask, &motion);

    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent e {};
        aimAt (e.xbutton, type, spot);
        // The state describes the buttons just before the event: none for the press, button 1 held
        // for the release.
        e.xbutton.state = type == ButtonRelease ? (unsigned) Button1Mask : 0u;
        e.xbutton.button = Button1;
        XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XSync (display, False);
        // Without a callback the press is handled before the release is sent. With one, both stay
        // queued until the callback has run.
        if (! whileQueued)
            drainWindowEvents (hostWindowHandle, bundles);
    }

    if (whileQueued)
    {
        // Whatever this changes is in place before the queued press and release are drained, so
        // they were aimed at the earlier layout.
        whileQueued();
        drainWindowEvents (hostWindowHandle, bundles);
    }

    XCloseDisplay (display);
}

void pressAt (void* windowHandle, juce::Point<int> point)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    // A window just shown is mapped through the window manager; the click waits for it.
    waitForWindowManager (display);
    // The window may still be moving to its place, so its events are handled before the point is
    // turned into root coordinates.
    drainWindowEvents (windowHandle);
    const auto spot = onRoot (display, (::Window) (juce::pointer_sized_uint) windowHandle, point);
    // XTest moves the real pointer, and the click goes to the topmost window there by the server's
    // own routing. The -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent (display, -1, spot.x, spot.y, CurrentTime);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    XSync (display, False);
    // Lets the window manager deal with the click, such as a change of focus, before the windows'
    // own events are drained.
    waitForWindowManager (display);
    XCloseDisplay (display);
    drainWindowEvents (windowHandle);
}

void typeOnKeyboard (void* windowHandle, const juce::String& text, bool thenReturn)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    // The keys go to whichever window has the keyboard focus; the handle given serves only for
    // draining afterwards. No modifier is held, so the text should need none.
    const auto press = [display] (KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
    };
    // XStringToKeysym expects a key's name. For letters and digits that is the character itself,
    // while the space has a name of its own and is handled apart.
    for (const auto character : text)
        press (character == ' ' ? XK_space : XStringToKeysym (juce::String::charToString (character).toRawUTF8()));
    if (thenReturn)
        press (XK_Return);
    XSync (display, False);
    XCloseDisplay (display);
    drainWindowEvents (windowHandle);
}

bool keyboardFocusIsOnWindowAt (void* windowHandle, juce::Point<int> point)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const auto host = (::Window) (juce::pointer_sized_uint) windowHandle;
    const auto spot = onRoot (display, host, point);
    const auto target = windowAt (display, host, spot.x, spot.y);

    ::Window focused = None;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    bool inside = false;
    // Climbs from the focused window, so focus on the target or on a window nested in it counts.
    // None and PointerRoot are special values rather than windows, and parentOf ends the climb
    // with 0.
    for (auto w = focused; w != None && w != PointerRoot && ! inside;)
    {
        inside = w == target;
        w = parentOf (display, w);
    }
    XCloseDisplay (display);
    return inside;
}

HostWindow::HostWindow (juce::AudioPluginInstance& pluginToShow, Wait wait) : plugin (pluginToShow)
{
    tolerateXErrors();
    editor.reset (plugin.createEditorIfNeeded());
    tolerateXErrors();
    // Leaves the window null as well, which the destructor checks for. Callers test the editor
    // before using the other methods.
    if (editor == nullptr)
        return;
    window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    // The editor stays owned by its own pointer, so the window must not delete it. The window
    // takes its size from the editor.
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
        // Takes the editor out of the window while both still exist.
        window->clearContentComponent();
        // Under load the resizes' configure events arrive late; their queued callbacks point
        // into the editor's embedding and must run before it is deleted.
        drainWindowEvents (window->getWindowHandle());
    }
    // The window goes before the editor, and messages posted by either are run before the
    // destructor returns.
    window.reset();
    editor.reset();
    runPendingMessages();
}

bool HostWindow::resizeTo (int width, int height)
{
    editor->setSize (width, height);
    drainWindowEvents (window->getWindowHandle());
    // True only when the editor has exactly the size asked for; an editor that settles on another
    // size makes the wait fail.
    return runMessageLoopUntil ([this, width, height] { return editor->getWidth() == width && editor->getHeight() == height; });
}

void HostWindow::click (juce::Point<int> editorPoint)
{
    // Editor points count from the editor's corner and the click needs window points, so the
    // offset between the two is added at the moment of the click.
    clickInWindow (window->getWindowHandle(), editor->getScreenPosition() - window->getScreenPosition() + editorPoint);
    drainWindowEvents (window->getWindowHandle());
}

void HostWindow::clickWhileResizing (juce::Point<int> editorPoint, int width, int height, BundleConnections bundles)
{
    clickInWindow (
        window->getWindowHandle(), editor->getScreenPosition() - window->getScreenPosition() + editorPoint,
        [&] { editor->setSize (width, height); }, bundles);
    drainWindowEvents (window->getWindowHandle(), bundles);
}

bool HostWindow::dropPhrase (const juce::String& fileName)
{
    const auto folder = home().getChildFile ("phrases");
    if (! writeTestPhrases (folder))
        return false;
    const auto take = [this]
    {
        const auto xml = savedState (plugin);
        return xml != nullptr ? xml->getStringAttribute ("recordedMidi") : juce::String();
    };
    // Taken before the drop so that an earlier take is not mistaken for the new one. A drop that
    // leaves the saved take as it was counts as failed.
    const auto before = take();

    // The middle of the master's roll; the dropped phrase becomes the take the project saves.
    return dropFile (folder.getChildFile ("Assets").getChildFile ("MIDI").getChildFile (fileName), { 230, 240 })
        && runMessageLoopUntil ([&] { return take().isNotEmpty() && take() != before; });
}

bool HostWindow::generateInProTab (std::initializer_list<const char*> cards, int variations)
{
    // The card and chip positions hold only at this size, so a failed resize ends the attempt.
    if (! resizeTo (900, 1000))
        return false;
    click (proTabButton);
    for (const auto* card : cards)
    {
        // The origin is proCard's answer for an unknown name; stopping here avoids a click in the
        // editor's corner.
        if (proCard (card).isOrigin())
            return false;
        click (proCard (card));
    }
    click (proVariationsChip (variations));

    // A missing list gives -1, which would make the expected total one too low.
    const auto before = juce::jmax (0, savedGenerationCount (plugin));
    // With one generation present, two cards and three variations, the total must reach 1 + 2 * 3
    // = 7. A different final count fails.
    const auto expected = before + (int) cards.size() * variations;
    click (proGenerate);
    return runMessageLoopUntil ([&] { return savedGenerationCount (plugin) == expected; });
}

bool HostWindow::dropFile (const juce::File& file, juce::Point<int> editorPoint)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto host = (::Window) (juce::pointer_sized_uint) window->getWindowHandle();
    const auto point = editor->getScreenPosition() - window->getScreenPosition() + editorPoint;
    int rootX = 0, rootY = 0;
    ::Window unused = 0;
    XTranslateCoordinates (display, host, DefaultRootWindow (display), point.x, point.y, &rootX, &rootY, &unused);

    bool dropped = false;
    if (const auto target = dropTargetAt (display, host, rootX, rootY); target != 0)
    {
        // Each step waits for the target's answer to the one before, as a file browser does.
        FileDragSource drag (display, target, file);
        drag.enter();
        // serviceUntilFinished comes first in the condition so that it runs on each turn: it sends
        // the file's URI and updates the counts that are compared after it.
        const auto hasData = drag.waitForAnswer ([&] { return drag.serviceUntilFinished() || drag.selectionsSent > 0; });
        // Noted before the move, so only a status that arrives afterwards ends the next wait.
        const auto statusesBefore = drag.statuses;
        drag.moveTo (rootX, rootY);
        // Without the data the wait is skipped and nothing is dropped, though the position message
        // has already gone out.
        const auto accepted = hasData && drag.waitForAnswer ([&] { return drag.serviceUntilFinished() || drag.statuses > statusesBefore; });
        if (accepted)
        {
            drag.drop();
            dropped = drag.waitForAnswer ([&] { return drag.serviceUntilFinished(); });
        }
    }

    // The drag source has left its scope by now; its destructor needs the open connection.
    XCloseDisplay (display);
    drainWindowEvents (window->getWindowHandle());
    return dropped;
}

void HostWindow::movePointerAway()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // The X window the pointer was last over: the bundle's, under the editor's middle.
    const auto host = (::Window) (juce::pointer_sized_uint) window->getWindowHandle();
    const auto root = DefaultRootWindow (display);
    const auto middle = editor->getScreenPosition() - window->getScreenPosition() + editor->getLocalBounds().getCentre();
    int rootX = 0, rootY = 0, x = 0, y = 0;
    ::Window unused = 0;
    XTranslateCoordinates (display, host, root, middle.x, middle.y, &rootX, &rootY, &unused);
    const auto target = windowAt (display, host, rootX, rootY);
    // Finds the target's corner on the root. With the corner at 100, 80 the leave event reports
    // 80, 60 there and -20, -20 in the window.
    XTranslateCoordinates (display, target, root, 0, 0, &x, &y, &unused);

    // It leaves above the window's top left corner, toward the host's own controls.
    XEvent leave {};
    leave.xcrossing.type = LeaveNotify;
    leave.xcrossing.display = display;
    leave.xcrossing.window = target;
    leave.xcrossing.root = root;
    leave.xcrossing.time = CurrentTime;
    leave.xcrossing.x = -20;
    leave.xcrossing.y = -20;
    leave.xcrossing.x_root = x - 20;
    leave.xcrossing.y_root = y - 20;
    leave.xcrossing.mode = NotifyNormal;
    leave.xcrossing.detail = NotifyAncestor;
    leave.xcrossing.same_screen = True;
    // Only the event is sent; the real pointer stays where it is, just as the clicks from
    // clickInWindow do not move it.
    XSendEvent (display, target, True, LeaveWindowMask, &leave);
    XSync (display, False);
    XCloseDisplay (display);
    drainWindowEvents (window->getWindowHandle());
}

juce::Image HostWindow::settledShot()
{
    movePointerAway();

    // The rows' flash and the window's animations run on timers of at most a tenth of a second;
    // a few of the host's ticks of that length between two captures give each of them time to
    // change the picture, so four alike in a row mean they have all stopped.
    auto last = captureWindow (window->getWindowHandle());
    int alikeInARow = 0;
    const EventDeadline deadline;
    // Three matching comparisons in a row cover four pictures, and a single difference starts the
    // count again. The deadline ends the loop for a window that keeps changing.
    while (alikeInARow < 3 && ! deadline.hasPassed())
    {
        runMessageLoopForTimerTicks (100, 3);
        drainWindowEvents (window->getWindowHandle());
        auto next = captureWindow (window->getWindowHandle());
        alikeInARow = alike (last, next) ? alikeInARow + 1 : 0;
        last = next;
    }
    // An invalid image tells the caller that time ran out before the picture stood still.
    return alikeInARow >= 3 ? last : juce::Image();
}

bool HostWindow::saveSettled (const juce::String& name)
{
    const auto shot = settledShot();
    // A picture is saved even when the window did not settle, so a failed test leaves something to
    // look at; the return value still reports the failure.
    saveScreenshot (shot.isValid() ? shot : captureWindow (window->getWindowHandle()), name);
    return shot.isValid();
}

juce::Colour HostWindow::pixelAt (juce::Point<int> point)
{
    const auto shot = captureWindow (window->getWindowHandle());
    const auto offset = editor->getScreenPosition() - window->getScreenPosition();
    // A failed capture gives transparent black, which matches no opaque colour a test looks for.
    return shot.isValid() ? shot.getPixelAt (offset.x + point.x, offset.y + point.y) : juce::Colour();
}

bool HostWindow::showsSwitchOn (juce::Point<int> centre)
{
    // Scans 29 pixels across the centre and needs a single exact match. Each step takes a new
    // capture, so the window should be still.
    for (int dx = -14; dx <= 14; ++dx)
        if (pixelAt (centre + juce::Point<int> (dx, 0)).getARGB() == 0xffff8c00u)
            return true;
    return false;
}

void HostWindow::save (const juce::String& name)
{
    // Captures at once, without moving the pointer away or waiting for animations as saveSettled
    // does.
    saveScreenshot (captureWindow (window->getWindowHandle()), name);
}
} // namespace orvantis::test
