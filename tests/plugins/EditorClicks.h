#pragma once

#include "PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace orvantis::test
{
/** Restores `plugin` (the master bundle) from its own state with one generation per clip added,
    each a clip of sample times at 44.1 kHz and 120 BPM, looping 0 to `loopEndSeconds`. */
void restoreWithGenerations (juce::AudioPluginInstance& plugin, const juce::Array<juce::MidiBuffer>& clips, double loopEndSeconds);

/** The plug-in's own state as it saves it, without the host's wrapping; null when it saves none. */
std::unique_ptr<juce::XmlElement> savedState (juce::AudioPluginInstance& plugin);

/** Restores `plugin` from its own saved state as `edit` changes it; fails the test when it saves
    no state. */
void restoreEdited (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit);

/** The number of generations in the plug-in's saved state; -1 when it has none. */
int savedGenerationCount (juce::AudioPluginInstance& plugin);

/** The transformation types of the generations in the plug-in's saved state, in order. */
juce::StringArray savedTransformationTypes (juce::AudioPluginInstance& plugin);

/** Whether the first generation of the plug-in's saved state is routed to a receiver. */
bool firstGenerationRouted (juce::AudioPluginInstance& plugin);

/** The host's saved state of a project a producer made in the master bundle's window: a phrase
    of the master's "Test" menu dropped on the roll, the Pro tab's `cards` picked and Generate
    clicked (one variation each), then the window closed; empty when the results did not arrive. */
juce::MemoryBlock projectMadeInTheProTab (const juce::String& phraseFileName, std::initializer_list<const char*> cards);

/** A phrase of the master's "Test" menu (melody1.mid ... bass3.mid, 120 BPM) as a host plays it
    from a track into the plug-in: its notes timed in samples at `sampleRate` from the track's
    start. Empty when the file could not be written or read. */
juce::MidiBuffer testPhraseAsPlayed (const juce::String& fileName, double sampleRate);

/** Writes `shot` as `<name>.png` into the screenshot folder, replacing what was there. */
void saveScreenshot (const juce::Image& shot, const juce::String& name);

/** A left click on the plug-in's own X window at `point` of the host window, as the X server
    would deliver it. With `whileQueued`, the press and the release both wait on the plug-in's
    connection while it runs, before the host's message loop turns (a host that resizes the
    window as the click arrives, say). `bundles` says whether the waits for the click's events
    wake the plug-in's connection too. */
void clickInWindow (void* hostWindowHandle, juce::Point<int> point, const std::function<void()>& whileQueued = {},
                    BundleConnections bundles = BundleConnections::woken);

/** A real left click at `point` of the native window `windowHandle`, made through the X
    server's test extension, so the window manager's grabs see it before the window does, as they
    see a hand's click; returns once the window manager and the host have handled it. */
void pressAt (void* windowHandle, juce::Point<int> point);

/** Types `text` (lower-case letters, digits and spaces) on the X server's keyboard, and Return
    after it when asked; returns once the host has handled the keys. */
void typeOnKeyboard (void* windowHandle, const juce::String& text, bool thenReturn = false);

/** Whether X's keyboard focus is on the window under `point` of the native window
    `windowHandle` (a plug-in's own window, for a point of its editor) or inside it. */
bool keyboardFocusIsOnWindowAt (void* windowHandle, juce::Point<int> point);

/** The master's window shown in a host window, as a DAW shows it, drawn before it is used. */
struct HostWindow
{
    /** What the window waits for once it shows: the panel drawn by the bundle, or only the
        window's events handled, for a test that looks at the first frames itself. */
    enum class Wait
    {
        untilPanelDrawn,
        briefly
    };

    explicit HostWindow (juce::AudioPluginInstance& plugin, Wait wait = Wait::untilPanelDrawn);
    ~HostWindow();

    /** Sizes the editor as a producer drags the window and waits for the new size; false at
        the deadline. */
    bool resizeTo (int width, int height);

    /** Clicks at a point of the editor and runs the message loop until the window's events are
        handled. */
    void click (juce::Point<int> editorPoint);

    /** Clicks at a point of the editor while the host sizes the window anew: the click's events
        reach the plug-in before the host's resize does, and are handled after it. With
        `bundles` left alone, nothing but the plug-in itself reads the events its resize
        pulled into its queue. */
    void clickWhileResizing (juce::Point<int> editorPoint, int width, int height, BundleConnections bundles = BundleConnections::woken);

    /** Drops a phrase of the master's "Test" menu (melody1.mid ... bass3.mid, written into the
        test's home) on the master's roll and waits until it is the take the plug-in saves; false
        when the roll did not take it. */
    bool dropPhrase (const juce::String& fileName);

    /** Sizes the window 900 x 1000 (tall enough for the Pro tab's Generate), opens the Pro tab,
        picks the cards by the names they show ("Acid", "Extract Bass", ...) and the number of
        variations, clicks Generate and waits until the real algorithms' results are in the
        plug-in's saved state; false when they did not arrive. */
    bool generateInProTab (std::initializer_list<const char*> cards, int variations = 1);

    /** Drags `file` from a file browser onto the editor at `editorPoint` and drops it there,
        through X's drag and drop; false when the window did not finish the drop before the
        deadline. */
    bool dropFile (const juce::File& file, juce::Point<int> editorPoint);

    /** The pointer leaves the window, as a producer's hand moves off it: hovered controls
        lose their highlight and no tooltip waits to show. */
    void movePointerAway();

    /** The window once it has stopped changing, with the pointer moved away: timers settled, so
        no row is caught in its new-row flash and the status line is up to date (four captures in a
        row, a few of the window's timer ticks apart, are alike); invalid when it never settled. */
    juce::Image settledShot();

    /** Writes the settled window as `<name>.png` into the screenshot folder; false when it never
        settled (the last picture is written all the same). */
    bool saveSettled (const juce::String& name);

    /** The screen's pixel at `point` of the editor. */
    juce::Colour pixelAt (juce::Point<int> point);

    /** Whether the switch at `centre` of the editor shows its orange on-track on the screen. */
    bool showsSwitchOn (juce::Point<int> centre);

    /** Writes the window as `<name>.png` into the screenshot folder. */
    void save (const juce::String& name);

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    bool drawn = false;
};
} // namespace orvantis::test
