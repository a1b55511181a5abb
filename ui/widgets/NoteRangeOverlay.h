#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <initializer_list>

/** A picker for a range of MIDI notes: a dimmed backdrop over its parent with one 280 x 380
    panel holding a vertical keyboard strip with a low and a high handle, up to four preset
    buttons, "Done" and a close button.

    Any panel can open it over its top-level component (`showOverlay`); the chosen range comes
    back through the apply callback only, and the picker never touches the settings. "Done" or a
    press outside the panel applies and closes; "x" and Escape close without applying. Closing
    only removes it from its parent: its opener owns it and releases it at the next opening.

    The values it is built with are brought into range first, so a hand-edited settings file
    cannot put a handle off the strip: a preset index outside 0 to the number of presets reads as
    the custom range (the number of presets), and low and high are limited to 0..127 with the
    high note at least 12 above the low one. Message thread only. */
class NoteRangeOverlay : public juce::Component
{
public:
    /** One preset button: its label and the range it picks. */
    struct Preset
    {
        const char* name = "";
        int low = 12;
        int high = 120;
    };

    static constexpr int maxPresets = 4;
    static constexpr int panelWidth = 280;
    static constexpr int panelHeight = 380;
    /** The strip's lowest and highest note; a drag stays between them. */
    static constexpr int stripLowNote = 12;
    static constexpr int stripHighNote = 120;
    /** A dragged handle never comes closer than an octave to the other one. */
    static constexpr int minimumSpan = 12;
    static constexpr int presetRadioGroup = 2001;

    /** Keeps the first four presets; `lookAndFeel` (not owned, may be null) draws the buttons;
        `onApply` gets (low, high, preset index) when the user confirms. */
    NoteRangeOverlay (int low, int high, int presetIndex, juce::LookAndFeel* lookAndFeel, std::function<void (int, int, int)> onApply,
                      std::initializer_list<Preset> presets);
    ~NoteRangeOverlay() override;

    /** Covers `parent` (nothing happens when it is null), places the panel beside `anchor` (or
        centred when it is null), takes the keyboard focus and repaints. */
    void showOverlay (juce::Component* parent, juce::Component* anchor);

    /** The sharp name with octave, 60 being "C3", 12 "C-1" and 0 "C-2". */
    static juce::String midiNoteToName (int note);

    int getLowNote() const noexcept { return lowNote; }
    int getHighNote() const noexcept { return highNote; }
    int getPresetIndex() const noexcept { return presetIndex; }
    int getNumPresets() const noexcept { return numPresets; }

    /** The panel's rectangle in the overlay's coordinates, as painting and the mouse use it. */
    juce::Rectangle<int> getPanelBounds() const;

    /** Height (pixels in this component) of `note` on the keyboard strip. */
    float noteToY (int note) const;

    /** The buttons, for the owner's tests and look. */
    juce::TextButton& getPresetButton (int index) { return presetButtons[(size_t) index]; }
    juce::TextButton& getDoneButton() noexcept { return doneButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    /** Shows the up-down cursor over a handle, so the handles read as draggable. */
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    /** Keeps covering the parent when the window is resized while the picker is open. */
    void parentSizeChanged() override;

private:
    void choosePreset (int index);
    void applyAndClose();
    void close();
    int noteAtY (float y) const;
    void updateHitAreas();

    std::array<Preset, maxPresets> presetTable {};
    int numPresets = 0;
    int lowNote = 12;
    int highNote = 120;
    int presetIndex = 0;
    std::function<void (int, int, int)> onApply;
    juce::LookAndFeel* buttonLook = nullptr;
    juce::Component::SafePointer<juce::Component> anchor;

    juce::TextButton closeButton;
    juce::TextButton doneButton;
    std::array<juce::TextButton, maxPresets> presetButtons;

    juce::Rectangle<int> stripBounds;
    juce::Rectangle<int> lowHandleBounds;
    juce::Rectangle<int> highHandleBounds;
    bool draggingLow = false;
    bool draggingHigh = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteRangeOverlay)
};
