#pragma once

#include "ui/PlayStopButton.h"
#include "ui/GenerateTabPlaceholder.h"
#include "ui/RecordButton.h"
#include "ui/views/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AlgorithmPanel;
class ArrangerPanel;
class ChordFitTab;
class OrvantisAudioProcessor;
class QuickshotPanel;

/** The master panel, reduced to what the editor uses until the panel itself is built: the
    Master's record and play controls, its piano roll, the five generation tabs with their
    Generate buttons, and the collapsed strip. */
class LeftPanel : public juce::Component
{
public:
    enum TabIndex { easyTab = 0, proTab, aiTab, chordFitTab, bandTab };

    explicit LeftPanel (OrvantisAudioProcessor&);
    ~LeftPanel() override;

    /** Collapses the panel to its 24-pixel strip or opens it again; tells onCollapsedChanged. */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    /** Makes a generation the master input: the processor's take and the roll. */
    void loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds);

    /** The Generate button of the tab that `tabs` shows, or nullptr when that tab has none. */
    juce::Component* getShownGenerateButton();

    /** The master phrase was stopped with its play control. */
    std::function<void()> onMasterPlayStopped;
    std::function<void (bool)> onCollapsedChanged;

    RecordButton recordButton;
    PlayStopButton playStopButton;
    PianoRoll pianoRoll;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    std::unique_ptr<QuickshotPanel> quickshotPanel;
    std::unique_ptr<AlgorithmPanel> algorithmPanel;
    std::unique_ptr<GenerateTabPlaceholder> aiTabContent;  ///< the AI tab's section of the panel
    std::unique_ptr<ChordFitTab> chordFitTabPanel;
    std::unique_ptr<ArrangerPanel> arrangerPanel;

    juce::TextButton collapseButton;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showContent (bool shouldShow);

    OrvantisAudioProcessor& processor;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanel)
};
