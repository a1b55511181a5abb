#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvantis::test
{
/** Restores `plugin` (the master bundle) from its own state with one generation per clip added,
    each a clip of sample times at 44.1 kHz and 120 BPM, looping 0 to `loopEndSeconds`. */
void restoreWithGenerations (juce::AudioPluginInstance& plugin, const juce::Array<juce::MidiBuffer>& clips, double loopEndSeconds);

/** Four quarter notes (keys 60 to 63) over one bar at 120 BPM and 44.1 kHz. */
juce::MidiBuffer fourQuarterNotes();

/** The plug-in's own state as it saves it, without the host's wrapping; null when it saves none. */
std::unique_ptr<juce::XmlElement> savedState (juce::AudioPluginInstance& plugin);

/** Restores `plugin` from its own saved state as `edit` changes it; fails the test when it saves
    no state. */
void restoreEdited (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit);

/** The number of generations in the plug-in's saved state; -1 when it has none. */
int savedGenerationCount (juce::AudioPluginInstance& plugin);

/** The transformation types of the generations in the plug-in's saved state, in order. */
juce::StringArray savedTransformationTypes (juce::AudioPluginInstance& plugin);

/** Writes `shot` as `<name>.png` into the screenshot folder, replacing what was there. */
void saveScreenshot (const juce::Image& shot, const juce::String& name);

/** A left click on the plug-in's own X window at `point` of the host window, as the X server
    would deliver it. */
void clickInWindow (void* hostWindowHandle, juce::Point<int> point);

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

    /** The screen's pixel at `point` of the editor. */
    juce::Colour pixelAt (juce::Point<int> point);

    /** Writes the window as `<name>.png` into the screenshot folder. */
    void save (const juce::String& name);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    bool drawn = false;
};
} // namespace orvantis::test
