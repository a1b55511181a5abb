/*
 * Connects the master input's controls, piano roll, transcription and generation tabs, and keeps
 * what they show in step with the current take. A take arrives by recording, file, history,
 * transcription, generation or test phrase, and `input` installs it. The handler then updates the
 * length label, play button and source text, has the chords looked at again, and reports through
 * onInputChanged. A source that replaces the take first leaves a running recording, so the old one
 * cannot be drawn over the new. Everything runs through callbacks wired in the constructor.
 */
#include "ui/master/LeftPanel.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/master/TranscriptionControls.h"
#include "ui/views/InputChordSegmenter.h"

#include <cmath>

namespace
{
OVLogger& logger()
{
    return *OVLogger::getInstance();
}

// Zero, negative, infinite and NaN tempos become 120; NaN fails the first comparison.
double usableTempo (double bpm)
{
    return bpm > 0.0 && std::isfinite (bpm) ? bpm : 120.0;
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String midiSourceText()
{
    // The text holds bytes beyond ASCII, so it must be passed as UTF-8; a plain char pointer would
    // be read as ASCII.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI"));
}
} // namespace

//==============================================================================
LeftPanel::LeftPanel (OrvantisAudioProcessor& p)
    : processor (p),
      transport (p),
      windows ([this] (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry) { historyEntrySelected (midi, entry); }),
      input (p, pianoRoll,
             { [this] { showRecordingStarted(); }, [this] { showRecordingStopped(); },
               [this] (bool success) { transcriptionFinished (success); }, [this] { transcriptionUpdated(); } })
{
    setOpaque (true); // paint() fills the whole panel
    // The build steps depend on each other: the layout below takes references to the buttons, the
    // transcription controls and the tabs, so all of them have to exist before it is made.
    buildTransport();
    buildHeaderButtons();
    wirePianoRoll();
    wireTranscription();

    // Dragging changes only the height kept for the roll, not the panel's own size, so JUCE would
    // not call resized by itself.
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
    layout = std::make_unique<MasterPanelLayout> (
        MasterPanelLayout::Parts { transport, getHelpButton(), getSettingsButton(), getTestMidiButton(), *transcriptionControls, pianoRoll,
                                   inputSeparator, arrowIndicator, getTabs(), showAlgorithmsButton });
    // Comes after the tabs are built, so the chord pass on the restored take also reaches the
    // shown page.
    restoreSavedTake();

    // An arrow direction of 0.5 points left, for the expanded panel; 0 points right, for the
    // collapsed one.
    replaceCollapseArrow (0.5f);
    logger().logDebug ("LeftPanel initialized with tabbed interface");
}

LeftPanel::~LeftPanel()
{
    aiJobs.retire(); // no request or query of the AI tab reaches the panel from here on
    closeAIWindows();
    stopTimer();
    layout.reset(); // it holds the transcription controls by reference
    transcriptionControls.reset();
    // The tab bar belongs to generationTabs, which is still alive here and clears its tabs when it
    // is destroyed; the panel stops listening before that.
    getTabs().getTabbedButtonBar().removeChangeListener (this);
}

//==============================================================================
// Construction.

void LeftPanel::buildTransport()
{
    transport.addTo (*this);

    auto& autoRecordToggle = transport.getAutoRecordToggle();
    // The stored state is written straight to the field before the handler is set, so restoring it
    // does not count as a user's toggle.
    autoRecordToggle.isOn = input.restoreAutoRecord();
    autoRecordToggle.onToggle = [this] (bool on) { input.setAutoRecord (on); };

    transport.getRecordButton().onToggle = [this] (bool on) { recordToggled (on); };

    auto& playStopButton = transport.getPlayStopButton();
    playStopButton.onClick = [this] { playClicked(); };
    // The button asks for the playing state when it needs it, so no copy has to be kept here.
    playStopButton.isPlayingPredicate = [this] { return input.isMasterPlaying(); };

    // The click decides by whether the overlay is visible now, which also covers the first click,
    // when it has not been built yet.
    transport.getCreateButton().onClick = [this] { setCreateOverlayOpen (! (createOverlay != nullptr && createOverlay->isVisible())); };

    showAlgorithmsButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc"))
                                        + " Algorithms  (Easy . Pro . AI . ChordFit . Band)");
    showAlgorithmsButton.setTooltip ("Show algorithm tabs (closes Create from Scratch)");
    showAlgorithmsButton.onClick = [this] { closeCreateOverlay(); };
    // Added hidden; it is handed to the layout with the other parts.
    addChildComponent (showAlgorithmsButton);

    // The hint is for a panel without a take, so any state other than Stopped shows it at the
    // start.
    transport.getEmptyHintLabel().setVisible (input.getRecordState() != RecordState::Stopped);
    transport.getHomeBadge().isLitPredicate = [this] { return processor.isPlayBothEnabled(); };
}

void LeftPanel::buildHeaderButtons()
{
    headerButtons.addTo (*this);
    getHelpButton().onClick = [this] { showWorkflowHelp(); };
    getSettingsButton().onClick = [this] { showSettingsWindow(); };
    getTestMidiButton().onClick = [this]
    {
        // The menu is made later, in wirePianoRoll, so the pointer is looked up at the click and
        // not when the handler is set.
        if (testMidiMenu != nullptr)
            testMidiMenu->showMenu (getTestMidiButton());
    };
}

void LeftPanel::wirePianoRoll()
{
    pianoRoll.setProcessor (&processor);
    addAndMakeVisible (pianoRoll);
    pianoRoll.setHistoryClickedHandler ([this] { showMidiHistoryOverlay(); });
    pianoRoll.setLoopRegionChangedHandler ([this] { loopRegionChanged(); });
    pianoRoll.setMidiFileLoadedHandler ([this] (const juce::MidiBuffer& midi, const juce::String& name) { midiFileLoaded (midi, name); });
    pianoRoll.setDetectChordsHandler ([this] { runChordSegmentation(); });

    testMidiMenu = std::make_unique<TestMidiMenu> (processor, pianoRoll);
    // The menu calls back in steps: leave the recording, install the phrase, then refresh what is
    // shown. The last step reads the roll's length, so it relies on the phrase being in the roll
    // by then.
    testMidiMenu->onBeforeInstall = [this] { leaveRunningRecording(); };
    testMidiMenu->installPhrase = [this] (const TestMidiMenu::LoadedPhrase& phrase) { return input.installTestPhrase (phrase); };
    testMidiMenu->onPhraseInstalled = [this] (const TestMidiMenu::LoadedPhrase& phrase, const TestMidiMenu::InstalledTake&)
    {
        updateLabelFromRoll (phrase.tempo);
        transport.setPlayButtonUsable (true);
        showSourceMidi();
        transport.showSourceInsteadOfHint();
        input.forgetHistoryEntry(); // a developer's test phrase stays out of the history
        updateAI2InputInfo();
        runChordSegmentation();
        tellInputChanged();
    };
}

void LeftPanel::wireTranscription()
{
    // The controls start hidden but must be built here, because the layout takes a reference to
    // them.
    transcriptionControls = std::make_unique<TranscriptionControls> (*this, processor, sliderLookAndFeel, &panelLookAndFeel);
    transcriptionControls->updateNoteRangeButtonText();
    transcriptionControls->onInputRebuilt = [this] (const juce::MidiBuffer& rebuilt)
    {
        // The rebuilt notes are installed at the host's tempo first; transcriptionUpdated then
        // shows that take, so the order matters.
        input.installTake (rebuilt, input.getHostTempo());
        transcriptionUpdated();
    };
    transcriptionControls->setVisible (false);
}

void LeftPanel::buildTabs()
{
    // wireAITab can run during this construction, when the remembered tab is AI. generationTabs is
    // still null at that moment, so the callback has to work with the tab it is given.
    generationTabs = std::make_unique<GenerationTabs> (processor, pianoRoll, *this, [this] (AIPromptTab& tab) { wireAITab (tab); });
    getTabs().getTabbedButtonBar().addChangeListener (this);
    // The remembered tab was selected before the panel began to listen, so no change message
    // arrives for it and the quota has to be asked for here.
    if (getTabs().getCurrentTabIndex() == aiTabIndex)
        refreshAI2Quota();
}

void LeftPanel::restoreSavedTake()
{
    // Stopped is the state with a finished take; in any other there is nothing to restore and the
    // hint stays.
    if (input.getRecordState() != RecordState::Stopped)
        return;

    updateLabelFromRoll (input.restoreSavedTake());
    // The take was finished in an earlier session, so it can be played at once.
    transport.setPlayButtonUsable (true);
    runChordSegmentation();
    logger().logInfo ("LeftPanel - Restored recorded MIDI from saved state");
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
        // The move also destroys the arrow retired the time before, so at most two exist at once.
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

    // The flag changes before the callback, so an owner that resizes the panel from there already
    // gets the new layout. The resized call at the end covers an owner that leaves the size as it
    // was.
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

    // The arrow is placed in both states, since it is the only way back from collapsed. At 400 by
    // 600 it sits at x 384, y 280.
    if (collapseArrow != nullptr)
        collapseArrow->setBounds (W - 16, H / 2 - 20, 16, 40);

    if (collapsed)
    {
        layout->hideForCollapse (createOverlay.get());
        return;
    }

    layout->layOutExpanded (W, H, createOverlay.get(), input.getRecordState() == RecordState::Idle, pianoRollHeight);
    // Runs after the layout because each page's size is taken from its viewport, which has only
    // now got its bounds.
    generationTabs->sizeContents();
}

void LeftPanel::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on child components go to them, so only the bare background arrives here. It closes
    // the create overlay, if that is open.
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
    input.startRecording();
    transport.getRecordingInfoLabel().startRecording();
    // About 30 ticks a second; timerCallback draws the growing take and keeps the play button
    // current.
    startTimer (33);
    tellInputChanged();
}

void LeftPanel::stopRecordingFromButton()
{
    const auto finished = input.stopRecording();
    stopTimer();

    // The label is stopped first and then given the clip's length, so the measured time does not
    // remain as the final value.
    transport.getRecordingInfoLabel().stopRecording();
    showRecordedLength (finished.lengthSeconds);

    // A stop that leaves no finished take leaves another state, and the play button then stays
    // unusable.
    transport.setPlayButtonUsable (input.getRecordState() == RecordState::Stopped);
    updateAI2InputInfo();
    runChordSegmentation();
    input.addRecordingToHistory (finished, false);
    tellInputChanged();
}

// Reached through the callback given to `input`, for recordings that need not come from the
// button. It therefore sets the record button's look itself.
void LeftPanel::showRecordingStarted()
{
    transport.showRecording (true);
    pianoRoll.startRecording();
    auto& label = transport.getRecordingInfoLabel();
    // A label that is already counting is left alone, since starting it again could restart its
    // time.
    if (! label.isRecording)
        label.startRecording();
    transport.getSourceLabel().setVisible (false);
    transport.getEmptyHintLabel().setVisible (false);
    startTimer (33);
    tellInputChanged();
}

void LeftPanel::showRecordingStopped()
{
    transport.showRecording (false);

    // The two cases differ in the length shown and in the history: a kept take gets the roll's
    // length and no new entry, a new one gets the recorded length and is added. The steps after
    // the branch are shared.
    if (input.wasPreviousTakeKept())
    {
        // Nothing new was recorded: the take is the one from before, exactly, and it is in the
        // history already.
        const auto tempo = input.showKeptTake();
        transport.getRecordingInfoLabel().stopRecording();
        stopTimer();
        updateLabelFromRoll (tempo);
        transport.setPlayButtonUsable (true);
        updateAI2InputInfo();
    }
    else
    {
        const auto finished = input.takeFinishedRecording();
        transport.getRecordingInfoLabel().stopRecording();
        stopTimer();
        showRecordedLength (finished.lengthSeconds);

        transport.setPlayButtonUsable (true);
        updateAI2InputInfo();
        input.addRecordingToHistory (finished, true);
    }

    showSourceMidi();
    // Runs in both cases, because the roll's content was replaced while recording.
    runChordSegmentation();
    transport.showSourceInsteadOfHint();
    tellInputChanged();
}

void LeftPanel::timerCallback()
{
    // One snapshot serves the whole tick, so the record state and the playing flag belong to the
    // same moment.
    const auto playback = input.getPlaybackSnapshot();
    if (playback.recordState == RecordState::Recording)
        input.showGrowingTake();

    // Both have to agree: a finished take exists and the record button is not lit. A recording
    // that is armed but has not begun is covered by the second part.
    transport.setPlayButtonUsable (playback.recordState == RecordState::Stopped && ! transport.getRecordButton().isRecording);

    auto& playStopButton = transport.getPlayStopButton();
    const bool playing = playback.master.playing;
    // The look is set only on a change, which spares a repaint on every tick.
    if (playStopButton.isPlaying != playing)
        playStopButton.setPlayingLook (playing);

    checkAI2QuotaRefetch();
}

//==============================================================================
// Steps shared by the sources.

void LeftPanel::leaveRunningRecording()
{
    // Does nothing when no recording runs, so each source can call it first without asking.
    if (! transport.getRecordButton().isRecording)
        return;

    transport.showRecording (false);
    // The interrupted take gets no history entry and no chord pass here; the incoming one replaces
    // it. Stopping the timer matters as well, since its ticks would go on drawing the recording.
    input.stopRunningRecording();
    transport.getRecordingInfoLabel().stopRecording();
    stopTimer();
}

void LeftPanel::showRecordedLength (double lengthSeconds)
{
    auto& label = transport.getRecordingInfoLabel();
    // Seconds become milliseconds, so a clip of 3.5 seconds shows as 3500. The fields are set
    // directly and nothing is repainted here.
    label.durationMs = lengthSeconds * 1000.0; // the clip's length, not the wall-clock time it took
    label.loopDurationMs = loopSeconds() * 1000.0;
}

double LeftPanel::loopSeconds() const
{
    return pianoRoll.getModel().getLoopLength();
}

void LeftPanel::tellInputChanged()
{
    // Called last by the handlers, so that a listener finds the take, labels and chords already up
    // to date.
    if (onInputChanged)
        onInputChanged();
}

void LeftPanel::showSourceMidi()
{
    transport.showSource (midiSourceText(), true);
}

void LeftPanel::updateLabelFromRoll (double tempo)
{
    // The length is read from the roll, so the new take must be installed there before this is
    // called.
    updateLabel (usableTempo (tempo), pianoRoll.getModel().getLengthSeconds());
}

void LeftPanel::updateLabel (double tempo, double durationSeconds)
{
    auto& label = transport.getRecordingInfoLabel();
    label.tempo = tempo;
    label.durationMs = durationSeconds * 1000.0;
    label.loopDurationMs = loopSeconds() * 1000.0;
    // The values are plain fields, so the label does not notice the change and needs an explicit
    // repaint.
    label.repaint();
}

//==============================================================================
// The other sources.

void LeftPanel::midiFileLoaded (const juce::MidiBuffer& midi, const juce::String& name)
{
    leaveRunningRecording();
    // The file is shown at the tempo this returns, the host's, with 120 in its place when it is
    // unusable.
    const double hostTempo = input.installFile (midi, name);

    updateLabelFromRoll (hostTempo);
    transport.setPlayButtonUsable (true);
    showSourceMidi();
    transport.showSourceInsteadOfHint();
    updateAI2InputInfo();
    runChordSegmentation();
    tellInputChanged();
}

void LeftPanel::loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds)
{
    leaveRunningRecording();
    showSourceMidi();
    const auto installed = input.installGeneration (midi, sampleRate, tempo, lengthSeconds);

    transport.setPlayButtonUsable (true);
    // The label shows the time of the last event, which can be shorter than the `lengthSeconds`
    // passed in.
    updateLabel (installed.tempo, installed.lastEventSeconds);
    transport.showSourceInsteadOfHint();
    runChordSegmentation();
    tellInputChanged();
}

void LeftPanel::historyEntrySelected (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry)
{
    leaveRunningRecording();
    // The restored tempo can differ from the one stored with the entry; the label uses the
    // restored one and the log line below gives both.
    const auto restored = input.restoreHistoryEntry (midi, entry);

    updateLabel (restored.tempo, restored.lengthSeconds);
    transport.setPlayButtonUsable (true);
    updateAI2InputInfo();

    transport.showSource ("MIDI", false);
    transport.showSourceInsteadOfHint();
    runChordSegmentation();
    tellInputChanged();

    logger().logInfo ("Restored MIDI from history: " + juce::String (restored.numEvents) + " events, storedTempo=" + fixed (entry.tempo, 1)
                      + " BPM, currentTempo=" + fixed (restored.tempo, 1) + " BPM"
                      + ", loop=" + fixed (pianoRoll.getModel().getLoopStart(), 2) + "s-" + fixed (pianoRoll.getModel().getLoopEnd(), 2)
                      + "s" + (restored.loopRestored ? " (restored)" : " (default)"));
}

void LeftPanel::showMidiHistoryOverlay()
{
    // The editor is looked up at each click, since the panel may not yet be inside one when it is
    // built.
    windows.showHistory (findParentComponentOfClass<juce::AudioProcessorEditor>());
}

void LeftPanel::loopRegionChanged()
{
    auto& label = transport.getRecordingInfoLabel();
    label.loopDurationMs = loopSeconds() * 1000.0;
    input.loopRegionChanged();

    // While recording the take is still growing, so the chords wait; the stop handlers run the
    // same pass at the end.
    if (! transport.getRecordButton().isRecording)
        runChordSegmentation();
    label.repaint();
}

void LeftPanel::playClicked()
{
    auto& playStopButton = transport.getPlayStopButton();
    if (input.isMasterPlayingOrPending())
    {
        // A second click while the start waits for its bar line cancels it.
        const bool wasPlaying = input.stopMaster();
        playStopButton.setPlayingLook (false);
        // Only a stop of real playback is reported. Cancelling a start that is still waiting
        // changes nothing others could have heard.
        if (wasPlaying && onMasterPlayStopped)
            onMasterPlayStopped();
        return;
    }

    // Needs a finished take and no recording; otherwise the click has no effect.
    if (input.getRecordState() != RecordState::Stopped || transport.getRecordButton().isRecording)
        return;

    input.startMasterFromButton();
    // Shown at once, although the start may still wait for its bar line.
    playStopButton.setPlayingLook (true);
}

void LeftPanel::startMasterWithGeneration()
{
    // Does nothing when the master already plays, so starting another generation does not restart
    // it.
    if (input.getRecordState() != RecordState::Stopped || transport.getRecordButton().isRecording || input.isMasterPlaying())
        return;

    input.startMasterOnNextBar (loopSeconds());
    transport.getPlayStopButton().setPlayingLook (true);
}

void LeftPanel::stopMasterWithGenerations()
{
    // Unlike a click on the button, this does not call onMasterPlayStopped.
    input.stopMaster();
    transport.getPlayStopButton().setPlayingLook (false);
}

void LeftPanel::transcriptionFinished (bool success)
{
    // A failed transcription leaves the current take and its labels alone, and only the roll is
    // drawn again.
    if (! success)
    {
        pianoRoll.repaint();
        return;
    }

    leaveRunningRecording();
    const auto transcribed = input.installTranscription();
    updateLabelFromRoll (transcribed.tempo);

    // A transcription can succeed and still find no notes. The take is then installed empty,
    // playing is off, the source text says so and the function ends before the history and the key
    // detection.
    const bool empty = transcribed.take.isEmpty();
    transport.setPlayButtonUsable (! empty);
    auto& sourceLabel = transport.getSourceLabel();
    sourceLabel.setText (TranscriptionControls::audioSourceText (empty), juce::dontSendNotification);
    sourceLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    transport.showSourceInsteadOfHint();
    resized();

    // The lane is emptied instead of computed again, so the old take's chords do not stay above
    // the new notes. The tabs look again after that.
    InputChordSegmenter::clearLane (pianoRoll);
    updateAI2InputInfo();
    if (generationTabs != nullptr)
        generationTabs->updateAutoDetection();
    tellInputChanged();

    if (empty)
    {
        input.forgetHistoryEntry();
        return;
    }

    input.addHistoryEntry (transcribed.take, transcribed.tempo, "Audio Import", "Transcription", 0.0, 0.0);
    // The key found in the new notes is selected as the scale, matched by name.
    transcriptionControls->selectScaleByName (input.detectKey (transcribed.take, transcribed.tempo));
}

void LeftPanel::transcriptionUpdated()
{
    // A redone transcription is a new version of the same take, so it adds no history entry here
    // and does not detect the key again.
    const auto take = input.showRedoneTranscription();
    transport.getSourceLabel().setText (TranscriptionControls::audioSourceText (take.isEmpty()), juce::dontSendNotification);
    transport.setPlayButtonUsable (! take.isEmpty());
    updateAI2InputInfo();
    tellInputChanged();
}

//==============================================================================
// Chords, the AI tab and the tabs.

void LeftPanel::runChordSegmentation()
{
    // Reads the roll and the take's tempo, so it belongs after a take is installed. The tabs are
    // told afterwards, because they read the lane this fills.
    InputChordSegmenter::run (pianoRoll, input.getTakeTempo());
    if (generationTabs != nullptr)
        generationTabs->updateAutoDetection();
}

bool LeftPanel::quotaQueryIntervalPassed (juce::uint32 nowMs, juce::uint32 lastQueryMs) noexcept
{
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967290 to
    // 30000 gives 30006, which passes. Exactly 30000 does not.
    return (juce::uint32) (nowMs - lastQueryMs) > 30000u;
}

void LeftPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &getTabs().getTabbedButtonBar())
        return;

    if (getTabs().getCurrentTabIndex() == aiTabIndex)
    {
        updateAI2InputInfo();
        refreshAI2Quota();
    }
    // Stored at each change of tab, not when the window closes.
    generationTabs->rememberShownTab();
}

juce::Component* LeftPanel::getShownGenerateButton()
{
    return generationTabs->getShownGenerateButton();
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
        buildCreateOverlay();

    // Both come back as 120 and 44100 when the take or the host gives none usable.
    createOverlay->bpm = processor.getMasterTakeTempo();
    createOverlay->sampleRate = processor.getUsableSampleRate();
    createOverlay->setVisible (true);
    // Closing sets the target to 0, so opening needs another value: a fresh overlay starts at 1,
    // while one still 240 high keeps 240 and does not shrink first.
    createOverlay->targetHeight = createOverlay->currentHeight < 2 ? 1 : createOverlay->currentHeight;
    createOverlay->startTimer (16);
    createOverlay->toFront (createOverlay->isShowing()); // the keyboard focus, for its Escape
    auto& createButton = transport.getCreateButton();
    createButton.isActive = true;
    createButton.repaint();
    resized();
}

void LeftPanel::buildCreateOverlay()
{
    // Built at the first opening and then reused, so what it holds survives closing.
    createOverlay = std::make_unique<CreateFromScratchOverlay>();
    createOverlay->onResults = [this] (const std::vector<CreateFromScratchOverlay::Result>& results) { createdFromScratch (results); };
    createOverlay->onClose = [this] { closeCreateOverlay(); };
    addChildComponent (*createOverlay);
}

void LeftPanel::createdFromScratch (const std::vector<CreateFromScratchOverlay::Result>& results)
{
    std::vector<CreatedClip> clips;
    // The fields are filled by position, so this list must keep the order in which CreatedClip
    // declares them.
    for (const auto& result : results)
        clips.push_back (
            { result.midi, result.bpm, result.sampleRate, result.lengthSeconds, result.name, result.algorithmId, result.params });
    addCreatedClips (clips);
}

void LeftPanel::addCreatedClips (const std::vector<CreatedClip>& clips)
{
    if (clips.empty())
        return;

    auto& playStopButton = transport.getPlayStopButton();
    // Read before the load, which replaces the take that is playing.
    const bool wasPlaying = playStopButton.isPlaying;
    const auto& first = clips.front();
    // Only the first clip becomes the master input, but all of them are added as generations
    // below: three clips give one take and three generations.
    loadMidiFromGeneration (first.midi, first.sampleRate, first.tempo, first.lengthSeconds);
    transport.getSourceLabel().setVisible (false);

    if (wasPlaying)
    {
        // The clip's own length sets the loop; a length of zero falls back to the roll's loop.
        input.startMasterOnNextBar (first.lengthSeconds > 0.0 ? first.lengthSeconds : loopSeconds());
        playStopButton.setPlayingLook (true);
    }

    input.addCreatedGenerations (clips);
}

void LeftPanel::closeCreateOverlay()
{
    // The overlay is not hidden here: it gets a target height of 0 and its timer takes over. The
    // button below is reset even when no overlay was open.
    if (createOverlay != nullptr && createOverlay->isVisible())
    {
        createOverlay->targetHeight = 0;
        createOverlay->startTimer (16);
    }

    auto& createButton = transport.getCreateButton();
    createButton.isActive = false;
    createButton.pulsePhase = 0.0f;
    createButton.pulseDirection = 1.0f;
    createButton.repaint();
    // A component has to be on screen to take the keyboard focus, hence the test.
    if (createButton.isShowing())
        createButton.grabKeyboardFocus();
    resized();
}

void LeftPanel::showSettingsWindow()
{
    windows.showSettings (*this);
}

void LeftPanel::showWorkflowHelp()
{
    // Follows the current height of the roll: at 200 the tabs begin at 330, and an open overlay
    // with a preferred height of 300 moves that to 630.
    int tabAreaTop = 130 + pianoRollHeight;
    if (createOverlay != nullptr && createOverlay->isVisible())
        tabAreaTop += createOverlay->preferredHeight;

    windows.showWorkflowHelp (*getTopLevelComponent(), getWidth(), tabAreaTop);
}
