#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "ui/shell/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

class GenerationsTable;
class LeftPanel;
class RightPanel;

namespace orvantis::test
{
/** The plug-in's real window over a real processor that a block driver runs, as a host opens it
    (the window installs its theme as the default look), with the steps a user takes to bring
    it into a state. Screenshots of the window and of its panels come from here, so they show
    the theme, the sizes the window gives its parts, settled timers and real results. */
struct ShownEditor
{
    /** Opens the window at `width` x `height` (its default 900 x 600 unless given). */
    explicit ShownEditor (int width = 900, int height = 600);

    /** Closes the window and puts back the window state it found in the settings: a closing
        window saves its size, separator and collapse there, and the next window of the same test
        process would otherwise open with them instead of as a fresh user's. */
    ~ShownEditor();

    LeftPanel& master();
    RightPanel& generations();
    GenerationsTable& table();

    /** Drops one of the phrases of the master's "Test" menu (melody1.mid ... bass3.mid, written
        into the test's home) on the master's roll, as a file dragged from a file browser. */
    void dropPhrase (const juce::String& fileName);

    /** Picks the cards in the Pro tab and the number of variations, clicks Generate and waits
        until the real algorithms' results have reached the table; false when they did not arrive. */
    bool generateInProTab (std::initializer_list<const char*> cardIds, int variations = 1);

    /** Clicks the centre of a ToggleSwitch-like control as a user does. */
    static void click (juce::Component& control);

    /** Ticks every row's timer until its new-row flash has faded, as the row's own timer does,
        and the window's timer once, which brings its status line up to date. */
    void settleRows();

    /** The same for any editor: its rows' flashes faded, its panel's and its own timer ticked. */
    static void settleRows (OrvantisAudioProcessorEditor& editor);

    /** The window, or one of its parts, as drawn now; written as `<name>.png` when a name is given. */
    juce::Image shoot (juce::Component& part, const juce::String& name = {});

    /** The window state in the settings before this window opened (void where there was none). */
    struct WindowState
    {
        juce::var width, height, separatorRatio, leftPanelCollapsed;
    };
    const WindowState windowStateBefore;

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
};
} // namespace orvantis::test
