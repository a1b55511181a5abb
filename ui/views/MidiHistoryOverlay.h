#pragma once

#include "settings/MidiHistoryEntry.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The recent input phrases of the MIDI history as cards over a dimmed window: newest first,
    each with a small picture of the phrase, the time it was captured and a summary. A click on
    a card hands its phrase and entry to `onMidiSelected` and closes the overlay; the trash
    button clears the history down to its newest entry after a second, confirming click.

    The owner creates the overlay once, adds it to the editor to open it (then calls
    loadAllMidiData() and resized()), and keeps it: closing only removes it from its parent.
    Message thread only. */
class MidiHistoryOverlay : public juce::Component
{
public:
    MidiHistoryOverlay();
    ~MidiHistoryOverlay() override;

    /** Reads the entries from the settings store and their phrases from the history folder.
        Lay out again afterwards. */
    void loadAllMidiData();

    /** One click of the two-click clear. */
    void onTrashClicked();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::function<void (const juce::MidiBuffer&, const MidiHistoryEntry&)> onMidiSelected;

    juce::TextButton closeButton;
    OrvantisLookAndFeel closeButtonLookAndFeel;
    juce::Array<MidiHistoryEntry> entries;
    juce::Array<juce::MidiBuffer> midiBuffers;
    juce::Array<bool> hasMidi;
    juce::Array<juce::Rectangle<int>> entryBounds;
    juce::Rectangle<int> panelBounds;
    juce::Rectangle<int> trashBounds;
    int hoveredIndex = -1;
    bool trashHovered = false;
    bool trashArmed = false;
    juce::Image trashIcon;

    /** Disarms the trash button when its second click does not come; owned by the overlay, so no
        callback outlives it. */
    struct DisarmTimer : juce::Timer
    {
        std::function<void()> onExpiry;
        void timerCallback() override
        {
            stopTimer();
            if (onExpiry)
                onExpiry();
        }
    };
    DisarmTimer disarmTimer;

    /** Why each card without data has none: "File missing" or "Unreadable file". */
    juce::StringArray missingReasons;

    /** How long the armed trash button waits for its second click. */
    static constexpr int disarmDelayMs = 2500;

    /** A history note name: the octave counts from note / 12 - 1, so 60 reads "C4". */
    static juce::String noteName (int pitch);

    /** The entry's name as the card's badge shows it: at most 16 characters, else 15 and "…". */
    static juce::String badgeText (const juce::String& name);

private:
    void close();
    void paintTrashButton (juce::Graphics&);
    void paintCard (juce::Graphics&, int index);
    void paintPreview (juce::Graphics&, juce::Rectangle<int> area, int index);
    void paintSummary (juce::Graphics&, juce::Rectangle<int> area, const MidiHistoryEntry&);
    int cardAt (juce::Point<int> position) const;
    bool trashActive() const { return entries.size() >= 2; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHistoryOverlay)
};
