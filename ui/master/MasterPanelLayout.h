#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CreateFromScratchOverlay;
class MasterTransportStrip;
class TranscriptionControls;

/** Where the master panel's parts go. The transport line keeps its fixed places; the header
    buttons sit in a column on the right that narrows with the panel, and where that column has
    no room for them whole they take the title's room first (the title is cut); below the header
    the roll, the separator, the arrow and the tabs share the main area, or the create overlay
    takes the place of the tabs with the roll under it. Nothing gets negative bounds, whatever the size.

    It holds the parts by reference; the panel owns them and calls it from resized(). */
class MasterPanelLayout
{
public:
    struct Parts
    {
        MasterTransportStrip& transport;
        juce::Component& helpButton;
        juce::Component& settingsButton;
        juce::Component& testMidiButton;
        TranscriptionControls& transcriptionControls;
        juce::Component& pianoRoll;
        juce::Component& inputSeparator;
        juce::Component& arrowIndicator;
        juce::Component& tabs;
        juce::Component& showAlgorithmsButton;
    };

    explicit MasterPanelLayout (Parts parts);

    /** The folded panel: everything but the collapse arrow (and the create button) hidden. */
    void hideForCollapse (CreateFromScratchOverlay* createOverlay);

    /** The open panel, `width` x `height`, with the create overlay when it is shown (at its
        sliding height, measured first at the full width and a height of 500). `rollHeight`
        is the height the roll asks for; it comes back within its limits. `inputIdle`: nothing
        recorded or loaded yet (the hint shows). */
    void layOutExpanded (int width, int height, CreateFromScratchOverlay* createOverlay, bool inputIdle, int& rollHeight);

private:
    void layOutTopRight (int Wc, int columnX, int column, int rightWidth, int rowHeight);
    void layOutTopRightNarrow (int Wc, int rowHeight);
    void keepTitleLeftOfHeaderButtons();
    void layOutMainArea (int top, int height, int contentWidth, CreateFromScratchOverlay* createOverlay, int& rollHeight);

    static constexpr int headerButtonWidth = 30;
    static constexpr int homeBadgeRight = 26;

    Parts parts;
};
