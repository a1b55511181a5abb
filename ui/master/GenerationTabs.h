#pragma once

#include "ui/widgets/ComponentPlaceWatcher.h"
#include "ui/widgets/SliderWheelGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class AlgorithmPanel;
class ArrangerPanel;
class AIPromptTab;
class ChordFitTab;
class OrvantisAudioProcessor;
class PianoRoll;
class QuickshotPanel;

/** The five generation tabs under the master input: Easy, Pro, AI, ChordFit and Band, each with
    its icon and its content in a viewport that scrolls vertically, the remembered tab shown
    first. Every tab but AI reads the master input from the roll it is given; the panel runs the
    AI tab's requests.

    Only the shown tab's content is built with the tabs; another tab's is built when its page is
    first shown, or when a caller first asks for it, so opening the window builds one page of
    controls instead of five.

    The tab container is a child of the panel that owns this object, which lays it out and
    listens to its tab bar. Message thread only; the processor and the roll outlive it. */
class GenerationTabs : private juce::ComponentListener
{
public:
    enum TabIndex
    {
        easyTabIndex = 0,
        proTabIndex,
        aiTabIndex,
        chordFitTabIndex,
        bandTabIndex,
        numTabs
    };

    /** Builds the tabs and the remembered one's content, and shows it; `owner` gets the container
        as a child. `aiTabBuilt` is called with the AI tab's content once it exists. */
    GenerationTabs (OrvantisAudioProcessor& processor, PianoRoll& input, juce::Component& owner,
                    std::function<void (AIPromptTab&)> aiTabBuilt = {});
    ~GenerationTabs() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }

    /** Each tab's content, built first if it was not yet. */
    QuickshotPanel* getQuickshotPanel();
    AlgorithmPanel* getAlgorithmPanel();
    ChordFitTab* getChordFitTab();
    ArrangerPanel* getArrangerPanel();
    AIPromptTab* getAITab();

    /** True once the tab's content exists. */
    bool isContentBuilt (int index) const noexcept;

    /** The master input's chord lane was computed again: the tabs that follow it look again. */
    void updateAutoDetection();

    /** Gives every tab's content the viewport's width and its own height (at least its minimum), and
        lays the AI page out. */
    void sizeContents();

    /** The Generate button of the shown tab, or nullptr when that tab has none. */
    juce::Component* getShownGenerateButton();

    /** Called whenever the shown tab's Generate button may have changed its place in the window:
        another tab is shown, the page scrolls, or the page is laid out at another size. */
    std::function<void()> onShownGenerateButtonMoved;

    /** Stores the shown tab in the settings and saves them; an index outside the tabs is not stored. */
    void rememberShownTab();

    /** The remembered tab of the settings: a stored index outside 0..4 reads as 0. */
    static int readRememberedTab();

private:
    void addTabsWithIcons();
    void buildContent (int index);
    void sizeContent (int index);
    void componentVisibilityChanged (juce::Component& component) override;
    void watchGenerateButton (int index);
    juce::Component* getGenerateButton (int index);
    void shownGenerateButtonMayHaveMoved();

    OrvantisAudioProcessor& processor;
    PianoRoll& input;
    std::function<void (AIPromptTab&)> onAITabBuilt;
    bool autoDetectionRan = false; ///< a tab built later looks at the chord lane as the others did

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    SliderWheelGuard sliderWheelGuard { tabs }; ///< every page scrolls: the wheel is the page's

    std::unique_ptr<QuickshotPanel> quickshotPanel;
    std::unique_ptr<AlgorithmPanel> algorithmPanel;
    std::unique_ptr<ChordFitTab> chordFitTab;
    std::unique_ptr<ArrangerPanel> arrangerPanel;
    AIPromptTab* aiTabContent = nullptr; ///< owned by aiViewport

    juce::Viewport easyViewport, proViewport, aiViewport, chordFitViewport, bandViewport;

    /** One per built tab: each button's page is hidden, shown, scrolled and sized on its own. */
    std::array<std::unique_ptr<ComponentPlaceWatcher>, numTabs> generateButtonWatchers;

    JUCE_DECLARE_NON_COPYABLE (GenerationTabs)
};
