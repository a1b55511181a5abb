#include "ui/master/LeftPanel.h"

#include "core/PluginProcessor.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/quick/QuickshotPanel.h"

namespace
{
constexpr int transportHeight = 76;
constexpr int rollHeight = 90;

} // namespace

LeftPanel::LeftPanel (OrvantisAudioProcessor& p) : processor (p)
{
    quickshotPanel = std::make_unique<QuickshotPanel> (processor);
    algorithmPanel = std::make_unique<AlgorithmPanel> (processor);
    aiTabContent = std::make_unique<GenerateTabPlaceholder> ("AI: this tab arrives in a later version");
    chordFitTabPanel = std::make_unique<ChordFitTab> (processor);
    arrangerPanel = std::make_unique<ArrangerPanel> (processor);

    quickshotPanel->pianoRoll = &pianoRoll;
    algorithmPanel->inputPianoRoll = &pianoRoll;
    chordFitTabPanel->pianoRoll = &pianoRoll;
    arrangerPanel->pianoRoll = &pianoRoll;

    const auto tabColour = juce::Colour (0xff232323);
    tabs.setTabBarDepth (30);
    tabs.setOutline (0);
    tabs.addTab ("Easy", tabColour, quickshotPanel.get(), false);
    tabs.addTab ("Pro", tabColour, algorithmPanel.get(), false);
    tabs.addTab ("AI", tabColour, aiTabContent.get(), false);
    tabs.addTab ("ChordFit", tabColour, chordFitTabPanel.get(), false);
    tabs.addTab ("Band", tabColour, arrangerPanel.get(), false);

    recordButton.setTooltip ("Recording arrives with the master panel in a later version");
    playStopButton.hasContent = false;
    playStopButton.isPlayingPredicate = [this] { return processor.masterEngine.isPlaying.load(); };
    playStopButton.onClick = [this]
    {
        if (! playStopButton.isPlaying)
        {
            processor.requestAlignedPlayback (pianoRoll.getLoopRegionMidiData(), pianoRoll.loopEnd - pianoRoll.loopStart);
            playStopButton.setPlayingLook (true);
            return;
        }
        processor.stopMasterPhrase();
        playStopButton.setPlayingLook (false);
        if (onMasterPlayStopped)
            onMasterPlayStopped();
    };

    collapseButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9")));
    collapseButton.setTooltip ("Fold the master panel away");
    collapseButton.onClick = [this] { setCollapsed (! collapsed); };

    addAndMakeVisible (recordButton);
    addAndMakeVisible (playStopButton);
    addAndMakeVisible (pianoRoll);
    addAndMakeVisible (tabs);
    addAndMakeVisible (collapseButton);
}

LeftPanel::~LeftPanel()
{
    tabs.clearTabs();
}

void LeftPanel::setCollapsed (bool shouldBeCollapsed)
{
    collapsed = shouldBeCollapsed;
    collapseButton.setButtonText (juce::String (juce::CharPointer_UTF8 (collapsed ? "\xe2\x80\xba" : "\xe2\x80\xb9")));
    collapseButton.setTooltip (collapsed ? "Show the master panel" : "Fold the master panel away");
    showContent (! collapsed);
    resized();
    if (onCollapsedChanged)
        onCollapsedChanged (collapsed);
}

void LeftPanel::showContent (bool shouldShow)
{
    for (auto* child : { (juce::Component*) &recordButton, (juce::Component*) &playStopButton, (juce::Component*) &pianoRoll,
                         (juce::Component*) &tabs })
        child->setVisible (shouldShow);
}

void LeftPanel::loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds)
{
    processor.recordingEngine.setTake (midi, tempo);
    pianoRoll.setMidiData (midi, sampleRate, lengthSeconds, tempo);
    playStopButton.hasContent = ! midi.isEmpty();
}

juce::Component* LeftPanel::getShownGenerateButton()
{
    switch (tabs.getCurrentTabIndex())
    {
        case easyTab:     return quickshotPanel != nullptr ? quickshotPanel->getGenerateButton() : nullptr;
        case proTab:      return algorithmPanel != nullptr ? algorithmPanel->getGenerateButton() : nullptr;
        case aiTab:       return aiTabContent != nullptr ? aiTabContent->getGenerateButton() : nullptr;
        case chordFitTab: return chordFitTabPanel != nullptr ? chordFitTabPanel->getGenerateButton() : nullptr;
        case bandTab:     return arrangerPanel != nullptr ? arrangerPanel->getGenerateButton() : nullptr;
        default:          return nullptr;
    }
}

void LeftPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));

    if (collapsed)
    {
        g.setColour (juce::Colour (0xff3a3a3a));
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
        return;
    }

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("Master", 148, 8, juce::jmax (0, getWidth() - 148 - 36), 24, juce::Justification::centredLeft, true);
}

void LeftPanel::resized()
{
    if (collapsed)
    {
        collapseButton.setBounds (0, 4, 24, 24);
        return;
    }

    collapseButton.setBounds (getWidth() - 32, 8, 24, 24);
    recordButton.setBounds (8, 8, 60, 60);
    playStopButton.setBounds (76, 8, 60, 60);

    auto area = getLocalBounds().withTrimmedTop (transportHeight).reduced (8, 0);
    pianoRoll.setBounds (area.removeFromTop (rollHeight));
    area.removeFromTop (8);
    tabs.setBounds (area.withTrimmedBottom (4));
}
