#include "ui/master/LeftPanel.h"

#include "ai/MusicAnalyzer.h"
#include "core/Generation.h"
#include "core/PluginProcessor.h"
#include "core/TimingLimits.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/PluginEditor.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/master/InputChordSegmenter.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/master/TranscriptionControls.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/views/MidiHistoryOverlay.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
const juce::Colour sourceBlue (0xff4da6ff);
constexpr double fallbackTempo = 120.0;

OVLogger& logger() { return *OVLogger::getInstance(); }

double usableTempo (double bpm) { return bpm > 0.0 && std::isfinite (bpm) ? bpm : fallbackTempo; }

double largestEventTime (const juce::MidiBuffer& midi)
{
    return midi.isEmpty() ? 0.0 : (double) midi.getLastEventTime();
}

juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

juce::Image iconFrom (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

std::unique_ptr<juce::Drawable> gearImage (float opacity)
{
    auto image = std::make_unique<juce::DrawableImage>();
    image->setImage (iconFrom (BinaryData::gear_png, BinaryData::gear_pngSize));
    image->setOpacity (opacity);
    return image;
}

bool readAutoRecordSetting()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    const auto& root = settings.getConfigData();
    if (auto* object = root.getDynamicObject())
        if (object->hasProperty ("autoRecordOnPlay"))
            return (bool) object->getProperty ("autoRecordOnPlay");
    return true;
}
} // namespace

//==============================================================================
LeftPanel::LeftPanel (OrvantisAudioProcessor& p) : processor (p), recordingInfoLabel (p)
{
    buildTransport();
    buildHeaderButtons();
    wirePianoRoll();

    processor.onTranscriptionFinished = [safe = juce::WeakReference<LeftPanel> (this)] (bool success)
    {
        if (auto* panel = safe.get())
            panel->transcriptionFinished (success);
    };
    processor.onRetranscriptionRequested = [safe = juce::WeakReference<LeftPanel> (this)]
    {
        if (auto* panel = safe.get())
            panel->transcriptionUpdated();
    };

    transcriptionControls = std::make_unique<TranscriptionControls> (*this, processor, sliderLookAndFeel, &panelLookAndFeel);
    transcriptionControls->updateNoteRangeButtonText();
    transcriptionControls->onInputRebuilt = [this] (const juce::MidiBuffer& rebuilt)
    {
        installTake (rebuilt, processor.getUsableHostTempo());
        transcriptionUpdated();
    };
    transcriptionControls->setVisible (false);

    inputSeparator.onDrag = [this] (int delta)
    {
        pianoRollHeight += delta;
        resized();
    };
    addAndMakeVisible (inputSeparator);
    arrowIndicator.setTooltip ("First record notes (upper part), then configure generation (lower part) and click "
                               "'Generate' to create variations (in right panel)");
    addAndMakeVisible (arrowIndicator);

    buildTabs();
    restoreSavedTake();

    processor.onRecordStateChanged = [safe = juce::WeakReference<LeftPanel> (this)] (RecordState state)
    {
        if (auto* panel = safe.get())
            panel->recordStateChanged (state);
    };

    replaceCollapseArrow (0.5f);
    logger().logDebug ("LeftPanel initialized with tabbed interface");
}

LeftPanel::~LeftPanel()
{
    stopTimer();
    transcriptionControls.reset();

    if (settingsWindow != nullptr)
    {
        settingsWindow->onClose = nullptr;
        delete settingsWindow.getComponent();
    }

    processor.onRecordStateChanged = nullptr;
    processor.onTranscriptionFinished = nullptr;
    processor.onRetranscriptionRequested = nullptr;

    if (historyOverlay != nullptr)
        if (auto* parent = historyOverlay->getParentComponent())
            parent->removeChildComponent (historyOverlay.get());
    if (workflowHelpOverlay != nullptr)
        if (auto* parent = workflowHelpOverlay->getParentComponent())
            parent->removeChildComponent (workflowHelpOverlay.get());

    tabs.getTabbedButtonBar().removeChangeListener (this);
    tabs.clearTabs();
}

//==============================================================================
// Construction.

void LeftPanel::buildTransport()
{
    autoRecordToggle.setTooltip ("Auto-start recording when DAW plays");
    const bool autoRecord = readAutoRecordSetting();
    autoRecordToggle.isOn = autoRecord;
    processor.setAutoRecordOnPlay (autoRecord);
    autoRecordToggle.onToggle = [this] (bool on) { autoRecordToggled (on); };
    addAndMakeVisible (autoRecordToggle);

    autoRecordLabel.setText ("Auto-record when DAW plays", juce::dontSendNotification);
    autoRecordLabel.setFont (juce::Font (11.0f));
    autoRecordLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e0e0));
    autoRecordLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (autoRecordLabel);

    recordButton.setTooltip ("Record MIDI input from your controller or DAW");
    recordButton.onToggle = [this] (bool on) { recordToggled (on); };
    addAndMakeVisible (recordButton);

    emptyHintLabel.setText ("Record MIDI or generate", juce::dontSendNotification);
    emptyHintLabel.setFont (juce::Font (14.0f));
    emptyHintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    emptyHintLabel.setJustificationType (juce::Justification::centredLeft);
    emptyHintLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (emptyHintLabel);

    setPlayButtonUsable (false);
    playStopButton.onClick = [this] { playClicked(); };
    playStopButton.isPlayingPredicate = [this] { return processor.masterEngine.isPlaying.load(); };
    addAndMakeVisible (playStopButton);

    createButton.setTooltip ("Create chords from scratch");
    createButton.onClick = [this] { setCreateOverlayOpen (! (createOverlay != nullptr && createOverlay->isVisible())); };
    addAndMakeVisible (createButton);

    showAlgorithmsButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc"))
                                        + " Algorithms  (Easy . Pro . AI . ChordFit . Band)");
    showAlgorithmsButton.setTooltip ("Show algorithm tabs (closes Create from Scratch)");
    showAlgorithmsButton.onClick = [this] { closeCreateOverlay(); };
    addChildComponent (showAlgorithmsButton);

    addAndMakeVisible (recordingInfoLabel);
    sourceLabel.setFont (juce::Font (11.0f));
    sourceLabel.setJustificationType (juce::Justification::centred);
    sourceLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (sourceLabel);
    emptyHintLabel.setVisible (processor.recordingEngine.state.load() != RecordState::Stopped);

    homeBadge.isLitPredicate = [this] { return processor.isPlayBothEnabled(); };
    addAndMakeVisible (homeBadge);
}

void LeftPanel::buildHeaderButtons()
{
    helpButton.setTooltip ("Show Orvantis help");
    helpButton.onClick = [this] { showWorkflowHelp(); };
    addAndMakeVisible (helpButton);

    settingsButton.setTooltip ("Open settings");
    settingsButton.setEdgeIndent (0);
    settingsButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    settingsButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    const auto normal = gearImage (0.6f), over = gearImage (0.8f), down = gearImage (1.0f);
    settingsButton.setImages (normal.get(), over.get(), down.get());
    settingsButton.onClick = [this] { showSettingsWindow(); };
    addAndMakeVisible (settingsButton);

    helpButton.getProperties().set ("fontSize", 18.0);

    testMidiButton.setTooltip ("Load test MIDI patterns");
    testMidiButton.onClick = [this]
    {
        if (testMidiMenu != nullptr)
            testMidiMenu->showMenu (testMidiButton);
    };
    addAndMakeVisible (testMidiButton);
}

void LeftPanel::wirePianoRoll()
{
    pianoRoll.processor = &processor;
    addAndMakeVisible (pianoRoll);
    pianoRoll.onHistoryClicked = [this] { showMidiHistoryOverlay(); };
    pianoRoll.onLoopRegionChanged = [this] { loopRegionChanged(); };
    pianoRoll.onMidiFileLoaded = [this] (const juce::MidiBuffer& midi, const juce::String& name) { midiFileLoaded (midi, name); };
    pianoRoll.onDetectChords = [this] { runChordSegmentation(); };

    testMidiMenu = std::make_unique<TestMidiMenu> (processor, pianoRoll);
    testMidiMenu->onBeforeInstall = [this] { leaveRunningRecording(); };
    testMidiMenu->installPhrase = [this] (const TestMidiMenu::LoadedPhrase& phrase)
    {
        if (awaitingRecordingStop || processor.recordingEngine.state.load() == RecordState::Recording)
            takeReplacedDuringRecording = true;
        return TestMidiMenu::installIntoTake (processor, pianoRoll, phrase);
    };
    testMidiMenu->onPhraseInstalled = [this] (const TestMidiMenu::LoadedPhrase& phrase, const TestMidiMenu::InstalledTake&)
    {
        updateLabelFromRoll (phrase.tempo);
        makePlayButtonUsable();
        showSource (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI")), true);
        sourceLabel.setVisible (true);
        emptyHintLabel.setVisible (false);
        inputHistoryTimestamp = 0; // a developer's test phrase stays out of the history
        updateAI2InputInfo();
        runChordSegmentation();
    };
}

void LeftPanel::buildTabs()
{
    quickshotPanel = std::make_unique<QuickshotPanel> (processor);
    quickshotPanel->pianoRoll = &pianoRoll;
    algorithmPanel = std::make_unique<AlgorithmPanel> (processor);
    algorithmPanel->setInputPianoRoll (&pianoRoll);
    aiTabContent = new GenerateTabPlaceholder ("AI: this tab arrives in a later version");
    logger().logDebug ("LeftPanel: AI 2 tab initialized");
    chordFitTab = std::make_unique<ChordFitTab> (processor);
    chordFitTab->pianoRoll = &pianoRoll;
    logger().logDebug ("LeftPanel: ChordFit tab initialized");
    arrangerPanel = std::make_unique<ArrangerPanel> (processor);
    arrangerPanel->pianoRoll = &pianoRoll;
    logger().logDebug ("LeftPanel: Band tab initialized");

    tabs.setTabBarDepth (30);
    tabs.setOutline (0);
    tabs.getTabbedButtonBar().setMinimumTabScaleFactor (0.5);

    easyViewport.setViewedComponent (quickshotPanel.get(), false);
    proViewport.setViewedComponent (algorithmPanel.get(), false);
    aiViewport.setViewedComponent (aiTabContent, true);
    chordFitViewport.setViewedComponent (chordFitTab.get(), false);
    bandViewport.setViewedComponent (arrangerPanel.get(), false);

    struct TabEntry { const char* name; juce::Viewport& viewport; const char* icon; int iconSize; };
    const TabEntry entries[] = {
        { "Easy", easyViewport, BinaryData::icon_tab_easy_png, BinaryData::icon_tab_easy_pngSize },
        { "Pro", proViewport, BinaryData::icon_tab_pro_png, BinaryData::icon_tab_pro_pngSize },
        { "AI", aiViewport, BinaryData::icon_tab_ai_png, BinaryData::icon_tab_ai_pngSize },
        { "ChordFit", chordFitViewport, BinaryData::icon_tab_chordfit_png, BinaryData::icon_tab_chordfit_pngSize },
        { "Band", bandViewport, BinaryData::icon_band_png, BinaryData::icon_band_pngSize },
    };

    for (const auto& entry : entries)
    {
        entry.viewport.setScrollBarsShown (true, false, false, false);
        tabs.addTab (entry.name, juce::Colour (0xff242424), &entry.viewport, false);
    }

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
        {
            auto* icon = new juce::ImageComponent();
            icon->setImage (iconFrom (entries[i].icon, entries[i].iconSize), juce::RectanglePlacement::centred);
            icon->setSize (18, 18);
            icon->setInterceptsMouseClicks (false, false);
            button->setExtraComponent (icon, juce::TabBarButton::beforeText);
            button->resized();
        }
    }

    tabs.setCurrentTabIndex (readRememberedTab());
    tabs.getTabbedButtonBar().addChangeListener (this);
    if (tabs.getCurrentTabIndex() == aiTabIndex)
        refreshAI2Quota();
    addAndMakeVisible (tabs);
}

void LeftPanel::restoreSavedTake()
{
    if (processor.recordingEngine.state.load() != RecordState::Stopped)
        return;

    const auto take = processor.copyMasterTake();
    const auto tempo = processor.getMasterTakeTempo();
    const auto savedTiming = processor.getMasterInputTiming();
    const auto length = savedTiming.lengthSeconds;
    pianoRoll.setMidiData (take, processor.getUsableSampleRate(), length > 0.0 ? length : -1.0, tempo);

    const auto savedStart = savedTiming.loopStartSeconds, savedEnd = savedTiming.loopEndSeconds;
    if (savedStart < savedEnd)
    {
        pianoRoll.loopStart = savedStart;
        pianoRoll.loopEnd = savedEnd;
        pianoRoll.content.repaint();
    }

    updateLabelFromRoll (tempo);
    makePlayButtonUsable();
    runChordSegmentation();
    logger().logInfo ("LeftPanel - Restored recorded MIDI from saved state");
}

int LeftPanel::readRememberedTab()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    const auto ui = settings.getConfigData().getProperty ("ui", {});
    const auto stored = ui.getProperty ("lastGenerationTab", 0);
    const int index = stored.isInt() || stored.isInt64() || stored.isDouble() ? (int) stored : 0;
    return index >= 0 && index < numTabs ? index : 0;
}

//==============================================================================
// Collapsing.

void LeftPanel::replaceCollapseArrow (float direction)
{
    // The arrow being clicked calls in here: keep it alive until the next replacement, which
    // can only come from the new arrow's own click.
    if (collapseArrow != nullptr)
    {
        removeChildComponent (collapseArrow.get());
        retiredCollapseArrow = std::move (collapseArrow);
    }

    collapseArrow = std::make_unique<juce::ArrowButton> ("collapse", direction, juce::Colour (0xff606060));
    collapseArrow->onClick = [this] { setCollapsed (! collapsed); };
    addAndMakeVisible (*collapseArrow);
}

void LeftPanel::setCollapsed (bool shouldBeCollapsed)
{
    if (shouldBeCollapsed == collapsed)
        return;

    collapsed = shouldBeCollapsed;
    replaceCollapseArrow (collapsed ? 0.0f : 0.5f);
    if (onCollapsedChanged)
        onCollapsedChanged (collapsed);
    resized();
}

//==============================================================================
// Painting, layout and the background click.

void LeftPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void LeftPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    if (collapseArrow != nullptr)
        collapseArrow->setBounds (W - 16, H / 2 - 20, 16, 40);

    if (collapsed)
    {
        for (auto* child : { (juce::Component*) &autoRecordToggle, (juce::Component*) &autoRecordLabel,
                             (juce::Component*) &recordButton, (juce::Component*) &playStopButton,
                             (juce::Component*) &recordingInfoLabel, (juce::Component*) &pianoRoll,
                             (juce::Component*) &inputSeparator, (juce::Component*) &arrowIndicator,
                             (juce::Component*) &tabs, (juce::Component*) &testMidiButton,
                             (juce::Component*) &helpButton, (juce::Component*) &homeBadge,
                             (juce::Component*) &sourceLabel, (juce::Component*) &emptyHintLabel,
                             (juce::Component*) &showAlgorithmsButton })
            child->setVisible (false);
        transcriptionControls->setVisible (false);
        if (createOverlay != nullptr)
            createOverlay->setVisible (false);
        return;
    }

    layOutExpanded();
}

void LeftPanel::layOutExpanded()
{
    const int W = getWidth(), H = getHeight();
    const bool overlayOpen = createOverlay != nullptr && createOverlay->isVisible();

    for (auto* child : { (juce::Component*) &autoRecordToggle, (juce::Component*) &autoRecordLabel,
                         (juce::Component*) &recordButton, (juce::Component*) &playStopButton,
                         (juce::Component*) &recordingInfoLabel, (juce::Component*) &pianoRoll,
                         (juce::Component*) &helpButton, (juce::Component*) &homeBadge })
        child->setVisible (true);
    inputSeparator.setVisible (! overlayOpen);
    arrowIndicator.setVisible (! overlayOpen);
    tabs.setVisible (! overlayOpen);
    showAlgorithmsButton.setVisible (overlayOpen);
    emptyHintLabel.setVisible (processor.recordingEngine.state.load() == RecordState::Idle);
    transcriptionControls->setVisible (false);

    homeBadge.setBounds (2, 2, 24, 24);
    recordButton.setBounds (20, 30, 55, 55);
    playStopButton.setBounds (81, 30, 55, 55);
    createButton.setBounds (142, 30, 55, 55);
    sourceLabel.setBounds (78, 16, 60, 14);
    if (sourceLabel.getJustificationType() != juce::Justification::centred)
        sourceLabel.setJustificationType (juce::Justification::centred);
    emptyHintLabel.setBounds (24, 12, 220, 18);
    autoRecordToggle.setBounds (30, 89, 36, 18);
    autoRecordLabel.setBounds (70, 89, 160, 18);
    recordingInfoLabel.setBounds (30, 109, 217, 16);

    const int Wc = juce::jmax (W, 56);
    const int contentWidth = Wc - 56;
    const int avail = juce::jmax (0, H - 32);
    const int headerHeight = juce::jmin (avail, 130);
    const int rightWidth = juce::jmax (0, contentWidth - 200);
    const int column = juce::jmin (rightWidth, 200);
    const int columnX = Wc - 40 - column;
    const int rowHeight = juce::jmin (headerHeight + 12, 26);

    layOutTopRight (Wc, columnX, column, rightWidth, rowHeight);

    const int m = headerHeight + 12 - rowHeight;
    const int g = juce::jmin (m, 2);
    transcriptionControls->layOutScaleRow ({ columnX, rowHeight + 4 + g, column, juce::jmin (m - g, 22) });

    layOutMainArea (headerHeight + 16, avail - headerHeight, contentWidth);
    sizeTabContents();
}

void LeftPanel::layOutTopRight (int Wc, int columnX, int column, int rightWidth, int rowHeight)
{
    const int helpWidth = juce::jmin (rightWidth, 30);
    helpButton.setBounds (Wc - 40 - helpWidth, 4, helpWidth, rowHeight);

    const int rest = column - helpWidth - juce::jmin (column - helpWidth, 4);
    const int settingsWidth = juce::jmin (rest, 30);
    settingsButton.setBounds (columnX + rest - settingsWidth, 4, settingsWidth, rowHeight);

    if (SettingsManager::getInstance()->getShowTestControls())
    {
        const int testWidth = juce::jmin (rest - settingsWidth, 50);
        testMidiButton.setBounds (columnX + rest - settingsWidth - testWidth + 2, 6, testWidth >= 5 ? testWidth - 4 : 0,
                                  juce::jmax (0, rowHeight - 4));
        testMidiButton.setVisible (true);
    }
    else
    {
        testMidiButton.setVisible (false);
    }
}

void LeftPanel::layOutMainArea (int top, int height, int contentWidth)
{
    if (createOverlay != nullptr && createOverlay->isVisible())
    {
        createOverlay->setBounds (16, top, contentWidth, 500);
        const int h = juce::jmax (0, juce::jmin (height < 181 ? 120 : height - 60, createOverlay->getPreferredHeight(), height));
        createOverlay->setBounds (16, top, contentWidth, h);
        int rest = height - h;
        if (rest > 24)
        {
            showAlgorithmsButton.setBounds (16, top + h + rest - 22, contentWidth, 22);
            rest -= 22;
        }
        pianoRoll.setBounds (16, top + h, contentWidth, juce::jmax (0, rest));
        return;
    }

    // A stored height below 150 is raised first; otherwise it may not leave the tabs less than
    // 348. When the two disagree (a short panel) the roll keeps 150, and the tabs what is left,
    // so repeated layouts agree.
    pianoRollHeight = pianoRollHeight < 150 ? 150 : juce::jmax (150, juce::jmin (pianoRollHeight, height - 348));

    const int roll = juce::jmax (0, juce::jmin (height, pianoRollHeight));
    pianoRoll.setBounds (16, top, contentWidth, roll);
    const int sep = juce::jmax (0, juce::jmin (height - roll, 4));
    inputSeparator.setBounds (16, top + roll, contentWidth, sep);
    const int ind = juce::jmax (0, juce::jmin (height - roll - sep, 24));
    arrowIndicator.setBounds (16, top + roll + sep, contentWidth, ind);
    tabs.setBounds (16, top + roll + sep + ind, contentWidth, juce::jmax (0, height - roll - sep - ind));
}

void LeftPanel::sizeTabContents()
{
    struct Content { juce::Viewport& viewport; juce::Component* component; int minimumHeight; bool fixed; };
    const Content contents[] = {
        { easyViewport, quickshotPanel.get(), 300, false },
        { proViewport, algorithmPanel.get(), 402, true },
        { aiViewport, aiTabContent, 350, false },
        { chordFitViewport, chordFitTab.get(), 340, false },
        { bandViewport, arrangerPanel.get(), 380, false },
    };

    for (const auto& c : contents)
    {
        if (c.component == nullptr)
            continue;
        const int height = c.fixed ? c.minimumHeight : juce::jmax (c.viewport.getHeight(), c.minimumHeight);
        c.component->setSize (c.viewport.getMaximumVisibleWidth(), height);
    }
}

void LeftPanel::mouseDown (const juce::MouseEvent& event)
{
    if (collapsed || createOverlay == nullptr || ! createOverlay->isVisible())
        return;
    if (createOverlay->getBounds().contains (event.getPosition()))
        return;
    closeCreateOverlay();
}

//==============================================================================
// Recording.

void LeftPanel::recordToggled (bool on)
{
    if (on)
        startRecordingFromButton();
    else
        stopRecordingFromButton();
}

void LeftPanel::startRecordingFromButton()
{
    processor.recordingEngine.startRecording (processor.getUsableHostTempo(), 0.0, processor.getUsableSampleRate());
    awaitingRecordingStop = true;
    takeReplacedDuringRecording = false;
    logger().logInfo ("Recording started (MIDI-only instrument variant)");
    pianoRoll.startRecording();
    recordingInfoLabel.startRecording();
    startTimer (33);
}

double LeftPanel::paddedRecordingLength (double recordedSeconds, double tempo)
{
    const double unit = 120.0 / usableTempo (tempo);
    return unit * std::ceil (recordedSeconds / unit) + unit;
}

void LeftPanel::stopRecordingFromButton()
{
    auto& recorder = processor.recordingEngine;
    const auto state = recorder.state.load();
    const double rate = processor.getUsableSampleRate();
    const double L = state != RecordState::Idle ? (double) recorder.recordedSamples.load() / rate : -1.0;
    const double T = processor.getMasterTakeTempo();
    const double P = paddedRecordingLength (L, T);
    logger().logDebug ("Recording: " + fixed (L, 2) + "s -> padded: " + fixed (P, 2) + "s");

    if (state == RecordState::Recording)
        recorder.stopRecording();
    stopTimer();

    const auto take = processor.copyMasterTake();
    pianoRoll.setMidiData (take, rate, P, T);
    pianoRoll.stopRecording();
    recordingInfoLabel.stopRecording();
    recordingInfoLabel.durationMs = P * 1000.0; // the clip's length, not the wall-clock time it took
    recordingInfoLabel.loopDurationMs = (pianoRoll.loopEnd - pianoRoll.loopStart) * 1000.0;
    processor.setMasterInputTiming (P, pianoRoll.loopStart, pianoRoll.loopEnd);

    setPlayButtonUsable (recorder.state.load() == RecordState::Stopped);
    updateAI2InputInfo();
    runChordSegmentation();

    logger().logDebug ("Recording stopped, checking MIDI buffer: " + juce::String (take.getNumEvents()) + " events");
    if (! take.isEmpty())
        addHistoryEntry (take, T, "Recording", "Recording", 0.0, 0.0);
}

void LeftPanel::recordStateChanged (RecordState state)
{
    if (state == RecordState::Recording)
    {
        awaitingRecordingStop = true;
        takeReplacedDuringRecording = false;
        showRecordingStarted();
    }
    else if (state == RecordState::Stopped)
    {
        const bool stale = takeReplacedDuringRecording;
        awaitingRecordingStop = false;
        takeReplacedDuringRecording = false;
        if (stale)
        {
            // The take this update describes was replaced by another input meanwhile.
            logger().logDebug ("LeftPanel: skipped the stopped state of a replaced take");
            return;
        }
        showRecordingStopped();
    }
}

void LeftPanel::showRecordingStarted()
{
    recordButton.isRecording = true;
    recordButton.repaint();
    pianoRoll.startRecording();
    if (! recordingInfoLabel.isRecording)
        recordingInfoLabel.startRecording();
    sourceLabel.setVisible (false);
    emptyHintLabel.setVisible (false);
    startTimer (33);
}

void LeftPanel::showRecordingStopped()
{
    auto& recorder = processor.recordingEngine;
    const double rate = processor.getUsableSampleRate();
    const double L = (double) recorder.recordedSamples.load() / rate;
    const double T = processor.getMasterTakeTempo();
    const double P = paddedRecordingLength (L, T);

    recordButton.isRecording = false;
    recordButton.repaint();

    const auto take = processor.copyMasterTake();
    pianoRoll.setMidiData (take, rate, P, T);
    pianoRoll.stopRecording();
    recordingInfoLabel.stopRecording();
    stopTimer();
    recordingInfoLabel.durationMs = P * 1000.0;
    recordingInfoLabel.loopDurationMs = (pianoRoll.loopEnd - pianoRoll.loopStart) * 1000.0;
    processor.setMasterInputTiming (P, pianoRoll.loopStart, pianoRoll.loopEnd);

    makePlayButtonUsable();
    updateAI2InputInfo();

    logger().logDebug ("Auto-record stopped, checking MIDI buffer: " + juce::String (take.getNumEvents()) + " events");
    if (! take.isEmpty())
    {
        logger().logDebug ("Adding MIDI history entry (auto-record)...");
        addHistoryEntry (take, T, "Recording", "Recording", 0.0, 0.0);
    }

    showSource (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI")), true);
    runChordSegmentation();
    sourceLabel.setVisible (true);
    emptyHintLabel.setVisible (false);
}

void LeftPanel::timerCallback()
{
    auto& recorder = processor.recordingEngine;
    const auto state = recorder.state.load();

    if (state == RecordState::Recording)
    {
        const double rate = processor.getUsableSampleRate();
        pianoRoll.setMidiData (processor.copyMasterTake(), rate, (double) recorder.recordedSamples.load() / rate,
                               processor.getMasterTakeTempo());
    }

    setPlayButtonUsable (state == RecordState::Stopped && ! recordButton.isRecording);

    const bool playing = processor.masterEngine.isPlaying.load();
    if (playStopButton.isPlaying != playing)
    {
        playStopButton.isPlaying = playing;
        if (! playing)
        {
            playStopButton.pulsePhase = 0.0f;
            playStopButton.pulseDirection = 1.0f;
        }
        playStopButton.repaint();
    }
}

//==============================================================================
// Steps shared by the sources.

void LeftPanel::leaveRunningRecording()
{
    if (! recordButton.isRecording)
        return;

    recordButton.isRecording = false;
    recordButton.repaint();
    if (processor.recordingEngine.state.load() == RecordState::Recording)
        processor.recordingEngine.stopRecording();
    recordingInfoLabel.stopRecording();
    stopTimer();
}

void LeftPanel::installTake (const juce::MidiBuffer& midi, double tempo)
{
    if (awaitingRecordingStop || processor.recordingEngine.state.load() == RecordState::Recording)
        takeReplacedDuringRecording = true;

    processor.installMasterTake (midi, tempo);

    if (pianoRoll.isRecording)
        pianoRoll.stopRecording();
}

void LeftPanel::setPlayButtonUsable (bool usable)
{
    playStopButton.hasContent = usable;
    const float alpha = usable ? 1.0f : 0.4f;
    if (playStopButton.getAlpha() != alpha)
        playStopButton.setAlpha (alpha);
    playStopButton.repaint();
}

void LeftPanel::makePlayButtonUsable() { setPlayButtonUsable (true); }

void LeftPanel::showSource (const juce::String& text, bool coloured)
{
    sourceLabel.setText (text, juce::dontSendNotification);
    if (coloured)
        sourceLabel.setColour (juce::Label::textColourId, sourceBlue);
}

void LeftPanel::writeInputTiming()
{
    processor.setMasterInputTiming (pianoRoll.lengthSeconds, pianoRoll.loopStart, pianoRoll.loopEnd);
}

void LeftPanel::updateLabelFromRoll (double tempo)
{
    recordingInfoLabel.tempo = usableTempo (tempo);
    recordingInfoLabel.durationMs = pianoRoll.lengthSeconds * 1000.0;
    recordingInfoLabel.loopDurationMs = (pianoRoll.loopEnd - pianoRoll.loopStart) * 1000.0;
    recordingInfoLabel.repaint();
}

void LeftPanel::addHistoryEntry (const juce::MidiBuffer& midi, double tempo, const juce::String& source,
                                 const juce::String& name, double loopStart, double loopEnd)
{
    auto& settings = *SettingsManager::getInstance();
    settings.addMidiHistoryEntry (midi, processor.getUsableSampleRate(), usableTempo (tempo), source, name, loopStart, loopEnd);

    // A duplicate is not added; the newest entry then holds this same phrase.
    const auto history = settings.getMidiHistory();
    inputHistoryTimestamp = history.isEmpty() ? 0 : history.getReference (0).timestamp;
}

juce::MidiBuffer LeftPanel::convertSampleRate (const juce::MidiBuffer& midi, double fromRate, double toRate)
{
    if (! TimingLimits::isUsableSampleRate (fromRate) || ! TimingLimits::isUsableSampleRate (toRate)
        || std::abs (fromRate - toRate) < 1.0e-6)
        return midi;

    const double ratio = toRate / fromRate;
    juce::MidiBuffer converted;
    for (const auto metadata : midi)
        converted.addEvent (metadata.getMessage(), (int) std::llround ((double) metadata.samplePosition * ratio));
    return converted;
}

//==============================================================================
// The other sources.

void LeftPanel::midiFileLoaded (const juce::MidiBuffer& midi, const juce::String& name)
{
    const double hostTempo = processor.getUsableHostTempo();
    leaveRunningRecording();
    installTake (midi, hostTempo);

    updateLabelFromRoll (hostTempo);
    writeInputTiming();
    makePlayButtonUsable();
    showSource (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI")), true);
    sourceLabel.setVisible (true);
    emptyHintLabel.setVisible (false);
    updateAI2InputInfo();

    if (! midi.isEmpty())
        addHistoryEntry (midi, hostTempo, "MIDI Import", name, 0.0, 0.0);
    else
        inputHistoryTimestamp = 0;

    runChordSegmentation();
}

void LeftPanel::loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds)
{
    const double takeTempo = usableTempo (tempo);
    const double rate = processor.getUsableSampleRate();
    const auto converted = convertSampleRate (midi, sampleRate, rate);

    leaveRunningRecording();
    showSource (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI")), true);
    installTake (converted, takeTempo);

    pianoRoll.setMidiData (converted, rate, lengthSeconds > 0.0 ? lengthSeconds : -1.0, takeTempo);
    pianoRoll.zoomToFit();
    makePlayButtonUsable();

    recordingInfoLabel.tempo = takeTempo;
    recordingInfoLabel.durationMs = largestEventTime (converted) / rate * 1000.0;
    recordingInfoLabel.loopDurationMs = (pianoRoll.loopEnd - pianoRoll.loopStart) * 1000.0;
    recordingInfoLabel.repaint();
    writeInputTiming();

    // The generation's own history entry is not this input's: a loop edit leaves the history alone.
    inputHistoryTimestamp = 0;
    logger().logInfo ("LeftPanel: Loaded MIDI from generation (" + juce::String (converted.getNumEvents()) + " events)");
    runChordSegmentation();
}

void LeftPanel::historyEntrySelected (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry)
{
    leaveRunningRecording();

    const double S = entry.tempo > 0.0 ? entry.tempo : fallbackTempo;
    const double hostTempo = processor.getHostTempo();
    const double N = hostTempo > 0.0 && std::isfinite (hostTempo) ? hostTempo : S;
    const double rate = processor.getUsableSampleRate();

    // Keep the phrase's length in beats at the new tempo, and its times at the processor's rate.
    const double timeScale = (std::abs (S - N) < 0.001 ? 1.0 : S / N)
                             * (TimingLimits::isUsableSampleRate (entry.sampleRate) ? rate / entry.sampleRate : 1.0);
    juce::MidiBuffer converted;
    if (timeScale == 1.0)
    {
        converted = midi;
    }
    else
    {
        for (const auto metadata : midi)
        {
            const auto t = std::nearbyint ((double) metadata.samplePosition * timeScale);
            converted.addEvent (metadata.getMessage(), t > 0.0 ? (int) t : 0);
        }
    }

    installTake (converted, N);

    const double r = (entry.tempo > 0.0 ? entry.tempo : N) / N;
    const double ls = entry.loopStart * r, le = entry.loopEnd * r;
    const double L = largestEventTime (converted) / rate;
    const double bar = 240.0 / N;
    const double P = bar * std::ceil (L / bar);
    const double len = (P < le && ls < le) ? le : P;

    pianoRoll.setMidiData (converted, rate, len, N);

    const bool restoredLoop = le > ls;
    if (restoredLoop)
    {
        const double start = ls < 0.0 ? 0.0 : juce::jmin (len, ls);
        const double end = le < start ? start : juce::jmin (len, le);
        pianoRoll.loopStart = start;
        pianoRoll.loopEnd = end;
        pianoRoll.content.repaint();
    }
    writeInputTiming();

    addHistoryEntry (converted, N, "History", entry.name, restoredLoop ? pianoRoll.loopStart : 0.0,
                     restoredLoop ? pianoRoll.loopEnd : len);

    recordingInfoLabel.tempo = N;
    recordingInfoLabel.durationMs = len * 1000.0;
    recordingInfoLabel.loopDurationMs = (pianoRoll.loopEnd - pianoRoll.loopStart) * 1000.0;
    recordingInfoLabel.repaint();
    makePlayButtonUsable();
    updateAI2InputInfo();

    showSource ("MIDI", false);
    sourceLabel.setVisible (true);
    emptyHintLabel.setVisible (false);
    runChordSegmentation();

    logger().logInfo ("Restored MIDI from history: " + juce::String (converted.getNumEvents()) + " events, storedTempo="
                      + fixed (entry.tempo, 1) + " BPM, currentTempo=" + fixed (N, 1) + " BPM" + ", loop="
                      + fixed (pianoRoll.loopStart, 2) + "s-" + fixed (pianoRoll.loopEnd, 2) + "s"
                      + (restoredLoop ? " (restored)" : " (default)"));
}

void LeftPanel::showMidiHistoryOverlay()
{
    if (historyOverlay == nullptr)
    {
        historyOverlay = std::make_unique<MidiHistoryOverlay>();
        historyOverlay->onMidiSelected = [this] (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry)
        {
            // The overlay closes after this returns; take copies so nothing it owns is used after.
            const auto phrase = midi;
            const auto chosen = entry;
            historyEntrySelected (phrase, chosen);
        };
    }

    auto* editor = findParentComponentOfClass<OrvantisAudioProcessorEditor>();
    if (editor == nullptr)
        return;

    editor->addAndMakeVisible (*historyOverlay);
    historyOverlay->setBounds (0, 0, editor->getWidth(), editor->getHeight());
    historyOverlay->loadAllMidiData();
    historyOverlay->resized();
    historyOverlay->grabKeyboardFocus();
    historyOverlay->repaint();
}

void LeftPanel::loopRegionChanged()
{
    const double a = pianoRoll.loopStart, b = pianoRoll.loopEnd;
    recordingInfoLabel.loopDurationMs = (b - a) * 1000.0;

    processor.restartMasterPhraseOnLoop (pianoRoll.getLoopRegionMidiData(), b - a);
    processor.setMasterInputLoop (a, b);

    if (std::isfinite (a) && std::isfinite (b) && a >= 0.0 && a <= b && inputHistoryTimestamp != 0)
    {
        auto& settings = *SettingsManager::getInstance();
        bool changed = false;
        {
            const juce::ScopedLock lock (settings.getLock());
            auto& root = settings.getConfigData();
            auto history = root.getProperty ("midiHistory", {});
            if (auto* entries = history.getArray())
            {
                for (auto& element : *entries)
                {
                    auto* object = element.getDynamicObject();
                    if (object == nullptr || (juce::int64) object->getProperty ("timestamp") != inputHistoryTimestamp)
                        continue;
                    object->setProperty ("loopStart", a);
                    object->setProperty ("loopEnd", b);
                    changed = true;
                    break;
                }
                if (changed)
                    if (auto* rootObject = root.getDynamicObject())
                        rootObject->setProperty ("midiHistory", history);
            }
        }
        if (changed)
            settings.save();
    }

    if (! recordButton.isRecording)
        runChordSegmentation();
    recordingInfoLabel.repaint();
}

void LeftPanel::playClicked()
{
    if (processor.masterEngine.isPlaying.load() || processor.isMasterStartPending())
    {
        // A second click while the start waits for its bar line cancels it.
        const bool wasPlaying = processor.masterEngine.isPlaying.load();
        processor.stopMasterPhrase();
        playStopButton.isPlaying = false;
        playStopButton.pulsePhase = 0.0f;
        playStopButton.pulseDirection = 1.0f;
        playStopButton.repaint();
        if (wasPlaying && onMasterPlayStopped)
            onMasterPlayStopped();
        return;
    }

    if (processor.recordingEngine.state.load() != RecordState::Stopped || recordButton.isRecording)
        return;

    const double len = pianoRoll.loopEnd - pianoRoll.loopStart;
    const double T = processor.getMasterTakeTempo();
    const double bar = 240.0 / T;
    logger().logDebug ("PLAY: " + fixed (len / bar, 2) + " bars, tempo=" + fixed (T, 1));
    processor.requestAlignedPlayback (pianoRoll.getLoopRegionMidiData(), len);
    playStopButton.isPlaying = true;
    playStopButton.repaint();
}

void LeftPanel::autoRecordToggled (bool on)
{
    processor.setAutoRecordOnPlay (on);
    auto& settings = *SettingsManager::getInstance();
    {
        const juce::ScopedLock lock (settings.getLock());
        if (auto* root = settings.getConfigData().getDynamicObject())
            root->setProperty ("autoRecordOnPlay", on);
    }
    settings.save();
}

void LeftPanel::transcriptionFinished (bool success)
{
    if (! success)
    {
        pianoRoll.repaint();
        return;
    }

    leaveRunningRecording();
    if (awaitingRecordingStop)
        takeReplacedDuringRecording = true;

    const double hostTempo = processor.getUsableHostTempo();
    TranscriptionControls::installTranscribedTake (processor, pianoRoll, 0.0);
    updateLabelFromRoll (hostTempo);

    const auto take = processor.copyMasterTake();
    setPlayButtonUsable (! take.isEmpty());
    sourceLabel.setText (TranscriptionControls::audioSourceText (take.isEmpty()), juce::dontSendNotification);
    sourceLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    sourceLabel.setVisible (true);
    emptyHintLabel.setVisible (false);
    resized();

    InputChordSegmenter::clearLane (pianoRoll);
    updateAI2InputInfo();

    if (take.isEmpty())
    {
        inputHistoryTimestamp = 0;
        return;
    }

    addHistoryEntry (take, hostTempo, "Audio Import", "Transcription", 0.0, 0.0);
    const auto metadata = MusicAnalyzer::extractMetadata (take, processor.getUsableSampleRate(), hostTempo);
    transcriptionControls->selectScaleByName (metadata.key);
}

void LeftPanel::transcriptionUpdated()
{
    const auto take = processor.copyMasterTake();
    pianoRoll.setMidiData (take, processor.getUsableSampleRate(), processor.getMasterInputTiming().lengthSeconds,
                           processor.getUsableHostTempo());
    sourceLabel.setText (TranscriptionControls::audioSourceText (take.isEmpty()), juce::dontSendNotification);
    setPlayButtonUsable (! take.isEmpty());
    updateAI2InputInfo();
}

//==============================================================================
// Chords, the AI tab and the tabs.

void LeftPanel::runChordSegmentation()
{
    InputChordSegmenter::run (pianoRoll, processor.getMasterTakeTempo());
}

void LeftPanel::updateAI2InputInfo() {}

void LeftPanel::refreshAI2Quota() {}

bool LeftPanel::quotaQueryIntervalPassed (juce::uint32 nowMs, juce::uint32 lastQueryMs) noexcept
{
    return (juce::uint32) (nowMs - lastQueryMs) > 30000u;
}

void LeftPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &tabs.getTabbedButtonBar())
        return;

    const int index = tabs.getCurrentTabIndex();
    if (index == aiTabIndex)
    {
        updateAI2InputInfo();
        refreshAI2Quota();
    }
    if (index < 0 || index >= numTabs)
        return;

    auto& settings = *SettingsManager::getInstance();
    settings.setLastGenerationTab (index);
    settings.save();
}

juce::Component* LeftPanel::getShownGenerateButton()
{
    switch (tabs.getCurrentTabIndex())
    {
        case easyTabIndex:     return quickshotPanel != nullptr ? quickshotPanel->getGenerateButton() : nullptr;
        case proTabIndex:      return algorithmPanel != nullptr ? algorithmPanel->getGenerateButton() : nullptr;
        case aiTabIndex:       return aiTabContent != nullptr ? aiTabContent->getGenerateButton() : nullptr;
        case chordFitTabIndex: return chordFitTab != nullptr ? chordFitTab->getGenerateButton() : nullptr;
        case bandTabIndex:     return arrangerPanel != nullptr ? arrangerPanel->getGenerateButton() : nullptr;
        default:               return nullptr;
    }
}

//==============================================================================
// Create overlay, settings window and workflow help.

void LeftPanel::setCreateOverlayOpen (bool open)
{
    if (! open)
    {
        closeCreateOverlay();
        return;
    }

    if (createOverlay == nullptr)
    {
        createOverlay = std::make_unique<CreateOverlayPlaceholder>();
        createOverlay->onClose = [this] { closeCreateOverlay(); };
        addChildComponent (*createOverlay);
    }

    createOverlay->setVisible (true);
    createOverlay->toFront (createOverlay->isShowing()); // the keyboard focus, for its Escape
    createButton.isActive = true;
    createButton.repaint();
    resized();
}

void LeftPanel::addCreatedClips (const std::vector<CreatedClip>& clips)
{
    if (clips.empty())
        return;

    const bool wasPlaying = playStopButton.isPlaying;
    const auto& first = clips.front();
    loadMidiFromGeneration (first.midi, first.sampleRate, first.tempo, first.lengthSeconds);
    sourceLabel.setVisible (false);

    if (wasPlaying)
    {
        const double length = first.lengthSeconds > 0.0 ? first.lengthSeconds : pianoRoll.loopEnd - pianoRoll.loopStart;
        processor.requestAlignedPlayback (pianoRoll.getLoopRegionMidiData(), length);
        playStopButton.isPlaying = true;
        playStopButton.repaint();
    }

    juce::Array<Generation> generations;
    for (const auto& clip : clips)
    {
        Generation generation;
        generation.id = Generation::makeId();
        generation.filename = clip.name + ".mid";
        generation.midi = clip.midi;
        generation.transformationType = "from-scratch";
        generation.algorithmName = clip.algorithmId.isNotEmpty() ? clip.algorithmId : juce::String ("chord-markov");
        generation.parameters = clip.params;
        generation.isFavorite = false;
        generation.timestamp = juce::Time::currentTimeMillis();
        generation.generationTempo = clip.tempo;
        generation.sampleRateHz = clip.sampleRate;
        generation.isSelectedForPlay = false;
        generation.loopStartTime = 0.0;
        generation.loopEndTime = clip.lengthSeconds;
        generations.add (generation);
    }
    processor.generationManager.addGenerations (generations);
    logger().logInfo ("CreateFromScratch: Loaded " + juce::String ((int) clips.size()) + " generation(s)");
}

void LeftPanel::closeCreateOverlay()
{
    if (createOverlay != nullptr)
        createOverlay->setVisible (false);

    createButton.isActive = false;
    createButton.pulsePhase = 0.0f;
    createButton.pulseDirection = 1.0f;
    createButton.repaint();
    if (createButton.isShowing())
        createButton.grabKeyboardFocus();
    resized();
}

void LeftPanel::showSettingsWindow()
{
    if (settingsWindow != nullptr)
    {
        settingsWindow->toFront (true);
        return;
    }

    auto* window = new SettingsWindowPlaceholder (*this);
    logger().logDebug ("SettingsWindow: Opened");
    settingsWindow = window;
    window->onClose = [safe = juce::Component::SafePointer<LeftPanel> (this)]
    {
        if (safe != nullptr)
            safe->settingsWindow = nullptr;
    };
    window->setVisible (true);
    window->toFront (true);
}

void LeftPanel::showWorkflowHelp()
{
    if (workflowHelpOverlay == nullptr)
        workflowHelpOverlay = std::make_unique<WorkflowHelpOverlay>();

    int tabAreaTop = 130 + pianoRollHeight;
    if (createOverlay != nullptr && createOverlay->isVisible())
        tabAreaTop += createOverlay->getPreferredHeight();

    workflowHelpOverlay->showOver (*getTopLevelComponent(), getWidth(), tabAreaTop);
}
