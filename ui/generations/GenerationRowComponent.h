#pragma once

#include "core/engines/Generation.h"
#include "ui/generations/GenerationPlaybackController.h"
#include "ui/generations/GenerationRowActions.h"
#include "ui/generations/GenerationRowInfo.h"
#include "ui/generations/GenerationRowLayout.h"
#include "ui/generations/IconTextButton.h"
#include "ui/generations/ReceiverChips.h"
#include "ui/views/PianoRoll.h"
#include "ui/views/Thumbnail.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenerationsTable;

/** One row of the generations table: a 45-pixel strip (expand, Sel, receiver chips, Play/Stop,
    drag grip, thumbnail, Del, Fav, name) and, expanded to 245 pixels, a piano roll of the
    generation, Duplicate, Re-Use and Regenerate, and an info box.

    Rows are pooled by the table and rebound by display index at every rebuild; the pointer to
    the bound generation is valid until the next rebuild (or until the table unbinds the rows on
    a removal). Message thread only. */
class GenerationRowComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    GenerationRowComponent (GenerationsTable&, GenerationPlaybackController&);
    ~GenerationRowComponent() override;

    /** Binds the row; a different id than before counts as a new binding (reload, flash). */
    void update (const Generation* generation, int rowIndex, bool expanded);

    /** Forgets the binding without touching the children (the table's removal path). */
    void unbind() noexcept { generation = nullptr; }

    /** Forgets which generation the row showed, so that the next update loads it anew. */
    void markForReload() noexcept { generationId.clear(); }

    /** Arms the bound generation's loop for a synced start. */
    void armThisGeneration();

    /** Restarts the playheads of the thumbnail and the piano roll. */
    void restartPlaybackAnimation();

    /** Follows the playhead as the playback controller asks after a change of its own. */
    void followPlayback (GenerationPlaybackController::Follow);

    /** Computes the strip's hit areas and places the chips and the thumbnail. */
    void updateCollapsedBounds (int width);

    /** A press on a control rather than on the row body. */
    bool isInteractiveClick (const juce::MouseEvent&) const;

    /** Hands the row's loop region to the table's drag handler. */
    void performMidiDrag();

    /** The row's Play button shows the playing look. */
    bool isPlayingHere() const;

    /** The loop region of the row's piano roll, shifted to start at 0. */
    juce::MidiBuffer getLoopMidi() const { return pianoRoll.getLoopRegionMidiData(); }
    /** The piano roll's loop length; its clip length when the loop is empty. */
    double getLoopLengthSeconds() const;
    /** The row's loop as the playback controller takes it. */
    GenerationPlaybackController::Clip getPlaybackClip() const;

    // Row callbacks (installed in the children; public for the tests).
    void loopRegionChanged();
    void detectChords();
    void duplicate();
    void regenerate();
    void reuse();
    void routeTo (const juce::String& receiverUuid);

    /** The info box's lines as label, value, label, value... */
    juce::StringArray infoLines() const { return info.linesFor (*generation); }

    /** Chord label of a detected quality: "Cmaj", "Am7"... */
    static juce::String chordLabel (int root, const juce::String& quality);

    //==============================================================================
    // What the table, the panel and the tests read.

    /** The bound generation; valid until the table's next rebuild. */
    const Generation* getGeneration() const noexcept { return generation; }
    const juce::String& getGenerationId() const noexcept { return generationId; }
    int getRowIndex() const noexcept { return rowIndex; }
    bool isExpanded() const noexcept { return expanded; }
    bool isFavorite() const noexcept { return favorite; }
    bool isSelectedForPlay() const noexcept { return selectedForPlay; }
    bool isDeleteHovered() const noexcept { return deleteHovered; }
    bool isFavoriteHovered() const noexcept { return favoriteHovered; }
    /** The new binding's flash, from 1 down to 0. */
    float getFlashAlpha() const noexcept { return flashAlpha; }
    /** Ends the flash at once (its timer stops on its next tick). */
    void clearFlash() noexcept { flashAlpha = 0.0f; }
    /** The Play button pulses while the row plays. */
    bool isPulsing() const noexcept { return pulseActive; }
    const juce::String& getTargetReceiverUuid() const noexcept { return targetReceiverUuid; }

    Thumbnail& getThumbnail() noexcept { return thumbnail; }
    PianoRoll& getPianoRoll() noexcept { return pianoRoll; }
    const PianoRoll& getPianoRoll() const noexcept { return pianoRoll; }
    IconTextButton& getDuplicateButton() noexcept { return duplicateButton; }
    IconTextButton& getReuseButton() noexcept { return reuseButton; }
    IconTextButton& getRegenerateButton() noexcept { return regenerateButton; }
    ReceiverChips& getReceiverChips() noexcept { return receiverChips; }

    /** The strip's hit areas, as updateCollapsedBounds placed them. */
    juce::Rectangle<int> getExpandArea() const noexcept { return layout.getExpandArea(); }
    juce::Rectangle<int> getSelectArea() const noexcept { return layout.getSelectArea(); }
    juce::Rectangle<int> getPlayArea() const noexcept { return layout.getPlayArea(); }
    juce::Rectangle<int> getDragArea() const noexcept { return layout.getDragArea(); }
    juce::Rectangle<int> getDeleteArea() const noexcept { return layout.getDeleteArea(); }
    juce::Rectangle<int> getFavoriteArea() const noexcept { return layout.getFavoriteArea(); }
    juce::Rectangle<int> getNameArea() const noexcept { return layout.getNameArea(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    // Clicks.
    void pressed (GenerationRowLayout::Part);
    void toggleSelected();
    void playClicked();
    void updateHover (juce::Point<int>);

    void bindGeneration (bool isNewBinding);
    void startFollowingPlayback (const juce::String& followedId);
    void stopFollowingPlayback();
    void startPulse();
    void refreshPlayingLook();
    bool isArmedHere() const;

    GenerationsTable& table;
    GenerationPlaybackController& playback;
    GenerationRowActions actions;
    GenerationRowLayout layout;
    GenerationRowInfo info;
    const Generation* generation = nullptr;
    juce::String generationId;
    int rowIndex = -1;
    bool expanded = false;
    bool favorite = false;
    bool clickHandled = false;
    bool selectedForPlay = false;
    bool deleteHovered = false;
    bool favoriteHovered = false;
    /** The name was cut short at the last paint: its whole text is the name area's tooltip. */
    bool nameCut = false;
    float flashAlpha = 0.0f;
    bool pulseActive = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;
    juce::String targetReceiverUuid;

    Thumbnail thumbnail;
    PianoRoll pianoRoll;
    IconTextButton duplicateButton;
    IconTextButton reuseButton;
    IconTextButton regenerateButton;
    ReceiverChips receiverChips;

    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationRowComponent)
};
