#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/views/EmptyStateQuips.h"
#include "ui/views/PianoRollKeyboard.h"
#include "ui/views/PianoRollPlayhead.h"
#include "ui/views/PlayheadRenderer.h"
#include "ui/views/ProcessorPlayback.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int headerHeight = 32;
constexpr int keyboardWidth = 45;
constexpr int controlHeight = 24;
constexpr int controlTop = 4;
constexpr int iconButtonWidth = 28;
constexpr int iconButtonAdvance = 32;
constexpr int fitMargin = 20;
constexpr double maximumPixelsPerSecond = 200.0;
constexpr double zoomStep = 1.5;
constexpr double fallbackTempo = 120.0;
constexpr int flashMilliseconds = 200;
constexpr int timerMilliseconds = 16;
constexpr int scrollBarThickness = 8;
constexpr int previewVelocity = 90;

juce::Image cachedIcon (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void showRefusal (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void dragFileOut (juce::Component& source, const juce::File& file)
{
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, &source);
}

} // namespace

//==============================================================================
PianoRoll::PianoRoll()
{
    for (auto* button : { &zoomInButton, &zoomOutButton, &foldButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (button);
    }
    zoomInButton.setTooltip ("Zoom in (show more detail)");
    zoomOutButton.setTooltip ("Zoom out (show more time)");
    foldButton.setTooltip ("Hide/show empty piano keys");
    zoomInButton.onClick = [this] { zoomIn(); };
    zoomOutButton.onClick = [this] { zoomOut(); };
    foldButton.onClick = [this] { toggleFold(); };

    dragHandle.setTooltip ("Drag loop region MIDI to DAW");
    dragHandle.onDragStart = [this] { startLoopDragOut(); };
    addAndMakeVisible (dragHandle);

    loadButton.icon = cachedIcon (BinaryData::icon_load_png, BinaryData::icon_load_pngSize);
    resetButton.icon = cachedIcon (BinaryData::icon_reset_png, BinaryData::icon_reset_pngSize);
    undoButton.icon = cachedIcon (BinaryData::icon_undo_png, BinaryData::icon_undo_pngSize);
    historyButton.icon = cachedIcon (BinaryData::history_png, BinaryData::history_pngSize);
    chordButton.icon = cachedIcon (BinaryData::icon_chord_segments_png, BinaryData::icon_chord_segments_pngSize);

    loadButton.setTooltip ("Load MIDI or audio file");
    resetButton.setTooltip ("Reset all deleted notes");
    undoButton.setTooltip ("Undo last note deletion");
    historyButton.setTooltip ("Show MIDI history (last 20 recordings)");
    chordButton.setTooltip ("Click: show/hide chords. Double-click: re-detect.");

    loadButton.onClick = [this] { browseForMidiFile(); };
    resetButton.onClick = [this] { resetDeletions(); };
    undoButton.onClick = [this] { undoLastDeletion(); };
    historyButton.onClick = [this] { historyButtonClicked(); };
    chordButton.onClick = [this] { chordButtonClicked(); };
    chordButton.onDoubleClick = [this] { if (onDetectChords) onDetectChords(); };

    addAndMakeVisible (loadButton);
    addAndMakeVisible (historyButton);
    addChildComponent (chordButton);
    addChildComponent (resetButton);
    addChildComponent (undoButton);

    setWantsKeyboardFocus (true);
    content.setWantsKeyboardFocus (true);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);

    onFileRefused = showRefusal;
    startExternalFileDrag = [this] (const juce::File& file) { dragFileOut (*this, file); };

    emptyStateText = EmptyStateQuips::pick (juce::Random::getSystemRandom());
    model.addListener (this);
}

PianoRoll::~PianoRoll()
{
    model.removeListener (this);
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
// The clip

void PianoRoll::setMidiData (const juce::MidiBuffer& midi, double newSampleRate, double newLengthSeconds, double newTempo)
{
    pressedKeyPitch = -1;
    flashNoteIndex = -1;
    model.setClip (midi, newSampleRate, newLengthSeconds, newTempo, recording);
    chordButton.setVisible (! model.getMidi().isEmpty() && chordLaneEnabled);

    rows.fitTo (model.getUsedPitches());

    const auto lengthSeconds = model.getLengthSeconds();
    if (! recording)
    {
        if (lengthSeconds > 0.0)
        {
            if (viewport.getWidth() > fitMargin)
                zoomToFit();
            else
                zoomToFitPending = true;
        }
    }
    else if (lengthSeconds > recordingViewSeconds)
    {
        recordingViewStart = lengthSeconds - recordingViewSeconds;
    }

    resized();

    if (! isTimerRunning())
        startTimer (timerMilliseconds);

    repaint();
    content.repaint();
}

void PianoRoll::pianoRollModelChanged()
{
    updateEditButtons();
    content.repaint();
}

void PianoRoll::loopRegionChanged()
{
    if (onLoopRegionChanged)
        onLoopRegionChanged();
}

void PianoRoll::historyButtonClicked()
{
    if (onHistoryClicked)
        onHistoryClicked();
}

void PianoRoll::deleteSelection()
{
    if (! model.deleteSelection())
        return;

    loopRegionChanged();
    OVLogger::getInstance()->logDebug ("PianoRoll: Deleted notes, total deleted: " + juce::String (model.getNumDeleted()));
}

bool PianoRoll::undoLastDeletion()
{
    const auto restored = model.undoLastDeletion();
    if (restored == 0)
        return false;

    OVLogger::getInstance()->logDebug ("PianoRoll: Undo " + juce::String (restored) + " notes");
    loopRegionChanged();
    return true;
}

void PianoRoll::selectAll()
{
    model.selectAll();
}

void PianoRoll::clearSelection()
{
    model.clearSelection();
}

void PianoRoll::resetDeletions()
{
    model.resetDeletions();
    loopRegionChanged();
    OVLogger::getInstance()->logDebug ("PianoRoll: Reset to original MIDI");
}

void PianoRoll::updateEditButtons()
{
    const auto showReset = model.getNumDeleted() > 0;
    const auto showUndo = model.canUndoDeletion();
    if (showReset == resetButton.isVisible() && showUndo == undoButton.isVisible())
        return;

    resetButton.setVisible (showReset);
    undoButton.setVisible (showUndo);
    resized();
}

//==============================================================================
// The view: zoom, fold, chord lane

void PianoRoll::zoomToFit()
{
    const auto width = viewport.getWidth();
    if (model.getLengthSeconds() <= 0.0 || width <= fitMargin)
        return;

    pixelsPerSecond = (width - fitMargin) / model.getLengthSeconds();
    viewport.setScrollBarsShown (false, false);
    layOutNoteArea();
    scrollNoteAreaToStart();
    zoomToFitPending = false;
    repaint();
}

void PianoRoll::zoomIn()
{
    pixelsPerSecond = juce::jmin (pixelsPerSecond * zoomStep, maximumPixelsPerSecond);
    viewport.setScrollBarsShown (false, true);
    layOutNoteArea();
    scrollNoteAreaToStart();
    repaint();
}

void PianoRoll::zoomOut()
{
    const auto width = viewport.getWidth();
    const auto fit = (width <= fitMargin || model.getLengthSeconds() <= 0.0) ? 1.0 : (width - fitMargin) / model.getLengthSeconds();
    pixelsPerSecond = juce::jmax (pixelsPerSecond / zoomStep, fit);
    viewport.setScrollBarsShown (false, pixelsPerSecond > fit + 0.01);
    layOutNoteArea();
    scrollNoteAreaToStart();
    repaint();
}

void PianoRoll::toggleFold()
{
    rows.setFolded (! rows.isFolded());
    foldButton.setButtonText (rows.isFolded() ? "Unfd" : "Fold");
    repaint();
    content.repaint();
}

void PianoRoll::toggleChordLane()
{
    setChordLaneShown (! showChordLane);
}

void PianoRoll::setChordLaneShown (bool shown)
{
    showChordLane = shown;
    content.repaint();
}

void PianoRoll::showChordSegments (std::vector<ChordSegment> segments)
{
    model.setChordSegments (std::move (segments));
    showChordLane = true;
    chordButton.setVisible (true);
    resized();
    content.repaint();
}

void PianoRoll::clearChordLane()
{
    model.setChordSegments ({});
    setChordLaneShown (false);
}

void PianoRoll::chordButtonClicked()
{
    if (model.getChordSegments().empty() && onDetectChords)
        onDetectChords();
    else
        toggleChordLane();

    content.repaint();
}

int PianoRoll::noteAreaWidth() const
{
    const auto width = viewport.getWidth();
    if (recording || model.getLengthSeconds() <= 0.0)
        return width;

    return juce::jmax (width, (int) std::floor (model.getLengthSeconds() * pixelsPerSecond) + fitMargin);
}

void PianoRoll::layOutNoteArea()
{
    content.setBounds (0, 0, noteAreaWidth(), viewport.getHeight());

    // A horizontal scroll bar takes its thickness from the visible height; the rows shrink to
    // stay above it rather than run under it.
    const auto visibleHeight = viewport.getMaximumVisibleHeight();
    if (visibleHeight > 0 && visibleHeight != content.getHeight())
        content.setSize (content.getWidth(), visibleHeight);
}

void PianoRoll::scrollNoteAreaToStart()
{
    viewport.setViewPosition (0, 0);
}

//==============================================================================
// What the owner sets up

void PianoRoll::hideFileButtons()
{
    loadButton.setVisible (false);
    historyButton.setVisible (false);
}

void PianoRoll::setEmptyStateText (const juce::String& text)
{
    emptyStateText = text;
    content.repaint();
}

const juce::Component& PianoRoll::getHeaderButton (HeaderButton which) const
{
    switch (which)
    {
        case HeaderButton::fold: return foldButton;
        case HeaderButton::zoomIn: return zoomInButton;
        case HeaderButton::zoomOut: return zoomOutButton;
        case HeaderButton::load: return loadButton;
        case HeaderButton::history: return historyButton;
        case HeaderButton::chord: return chordButton;
        case HeaderButton::reset: return resetButton;
        case HeaderButton::undo: break;
    }
    return undoButton;
}

//==============================================================================
// Coordinates and rows

double PianoRoll::visibleStart() const
{
    return recording ? recordingViewStart : 0.0;
}

double PianoRoll::visibleSpan() const
{
    return recording ? recordingViewSeconds : model.getLengthSeconds();
}

float PianoRoll::timeToX (double time) const
{
    if (! recording)
        return (float) (time * pixelsPerSecond);

    if (recordingViewSeconds <= 0.0)
        return 0.0f;

    return (float) (content.getWidth() * (double) (float) (time - recordingViewStart) / recordingViewSeconds);
}

double PianoRoll::xToTime (float x) const
{
    if (recording)
        return recordingViewSeconds <= 0.0 || content.getWidth() <= 0 ? 0.0
                                                                     : recordingViewSeconds * x / content.getWidth() + recordingViewStart;

    return pixelsPerSecond <= 0.0 ? 0.0 : x / pixelsPerSecond;
}

float PianoRoll::durationToWidth (double duration) const
{
    if (! recording)
        return (float) (duration * pixelsPerSecond);

    return recordingViewSeconds <= 0.0 ? 0.0f : (float) (content.getWidth() * duration / recordingViewSeconds);
}

double PianoRoll::snapTempo() const
{
    return processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
}

bool PianoRoll::isAudioFile (const juce::String& name) const
{
    for (const auto* extension : { ".wav", ".aiff", ".aif", ".flac", ".ogg", ".mp3" })
        if (name.endsWithIgnoreCase (extension))
            return true;
    return false;
}

//==============================================================================
// Recording display

void PianoRoll::startRecording()
{
    recording = true;
    recordingViewStart = 0.0;
    showChordLane = false;
    rows.setFolded (false);
    foldButton.setButtonText ("Fold");
    rows.resetRange();
    recordingViewSeconds = 1920.0 / snapTempo();
    viewport.setScrollBarsShown (false, false);
    resized();
    repaint();
    content.repaint();
}

void PianoRoll::stopRecording()
{
    if (! recording)
        return;

    recording = false;
    recordingViewStart = 0.0;

    if (getWidth() < 1 || getHeight() < 1)
    {
        OVLogger::getInstance()->logDebug ("PianoRoll::stopRecording - component not ready, skipping UI update");
        return;
    }

    model.fitLoopToClip();

    viewport.setScrollBarsShown (false, false);
    layOutNoteArea();
    zoomToFit();
    content.repaint();
    OVLogger::getInstance()->logDebug ("PianoRoll::stopRecording duration=" + juce::String (model.getLengthSeconds(), 2) + "s");
}

//==============================================================================
// Layout and painting of the frame

void PianoRoll::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    foldButton.setBounds (4, controlTop, 41, controlHeight);
    dragHandle.setBounds (49, controlTop, 32, controlHeight);

    int x = 85;
    for (auto* button : { &loadButton, &historyButton, &chordButton, &resetButton, &undoButton })
    {
        button->setBounds (x, controlTop, iconButtonWidth, controlHeight);
        if (button->isVisible())
            x += iconButtonAdvance;
    }

    zoomOutButton.setBounds (w - 56, controlTop, controlHeight, controlHeight);
    zoomInButton.setBounds (w - 28, controlTop, controlHeight, controlHeight);

    const auto left = juce::jmin (w, keyboardWidth);
    const auto top = juce::jmin (h, headerHeight);
    viewport.setBounds (left, top, w - left, h - top);
    layOutNoteArea();

    if (zoomToFitPending && ! recording && model.getLengthSeconds() > 0.0 && viewport.getWidth() > fitMargin)
        zoomToFit();
}

juce::Rectangle<int> PianoRoll::keyboardStrip() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, headerHeight);
    const auto top = header + juce::jmin (h - header, (int) loopStripHeight);

    // Level with the note area's rows, which stop above a horizontal scroll bar.
    auto height = h - top;
    if (content.getHeight() > loopStripHeight)
        height = juce::jmin (height, content.getHeight() - loopStripHeight);

    return { 0, top, juce::jmin (w, keyboardWidth), juce::jmax (0, height) };
}

void PianoRoll::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));

    PianoRollKeyboard::paint (g, keyboardStrip(), rows, pressedKeyPitch);
}

void PianoRoll::paintOverChildren (juce::Graphics& g)
{
    // Over the note area and the header, which would hide it otherwise.
    if (fileDragOver)
        paintDropHighlight (g);
}

void PianoRoll::paintDropHighlight (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x33ff8c00));

    g.setColour (juce::Colour (0xffff8c00));
    g.setFont (juce::Font (18.0f));
    g.drawText ("Drop MIDI file: " + draggedFileName, getLocalBounds(), juce::Justification::centred, true);

    const auto frame = juce::Rectangle<float> (4.0f, 4.0f, (float) juce::jmax (0, getWidth() - 8), (float) juce::jmax (0, getHeight() - 8));
    juce::Path outline;
    outline.addRectangle (frame);
    juce::Path dashed;
    const float dashes[] = { 10.0f, 5.0f };
    juce::PathStrokeType (2.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}

//==============================================================================
// Keys and the keyboard strip

void PianoRoll::mouseDown (const juce::MouseEvent& event)
{
    if (event.x > keyboardWidth - 1 || processor == nullptr)
        return;

    const auto strip = keyboardStrip();
    const auto layout = rows.layout ((float) strip.getHeight());
    if (strip.getHeight() <= 0 || layout.rows <= 0 || layout.rowHeight <= 0.0f)
        return;

    const auto row = (int) std::floor ((event.position.y - (float) strip.getY()) / layout.rowHeight);
    if (row < 0 || row >= layout.rows)
        return;

    pressedKeyPitch = rows.pitchOfRow (row);
    processor->previewMidiNote (pressedKeyPitch, (juce::uint8) previewVelocity, previewSlot);
    repaint();
}

void PianoRoll::mouseUp (const juce::MouseEvent&)
{
    if (pressedKeyPitch < 0)
        return;

    pressedKeyPitch = -1;
    repaint();
}

bool PianoRoll::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const auto code = key.getKeyCode();
    const bool plain = ! modifiers.isAnyModifierKeyDown();

    if (plain && (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey))
    {
        if (model.getNumSelected() == 0)
            return false;
        deleteSelection();
        return true;
    }

    if (plain && code == juce::KeyPress::escapeKey)
    {
        clearSelection();
        return true;
    }

    if (modifiers.isCommandDown() && (code == 'A' || code == 'a'))
    {
        selectAll();
        return true;
    }

    // Consumed only when there was a deletion to undo, so that the editor's undo of generations
    // still hears Ctrl+Z otherwise.
    if (modifiers.isCommandDown() && ! modifiers.isShiftDown() && (code == 'Z' || code == 'z'))
        return undoLastDeletion();

    return false;
}

//==============================================================================
// Playback following

void PianoRoll::timerCallback()
{
    if (flashNoteIndex >= 0 && juce::Time::getMillisecondCounter() - flashStartMs >= (juce::uint32) flashMilliseconds)
    {
        flashNoteIndex = -1;
        content.repaint();
    }

    if (processor != nullptr && playhead.follow (*processor))
        refreshPlayhead();
}

int PianoRoll::playedWidth() const
{
    const auto w = content.getWidth();
    if (recording || model.getLengthSeconds() <= 0.0)
        return w;

    return juce::jlimit (0, w, (int) (model.getLengthSeconds() * pixelsPerSecond));
}

juce::Rectangle<int> PianoRoll::playheadStrip (float progress) const
{
    if (progress < 0.0f)
        return {};

    const auto x = progress * (float) playedWidth();
    const auto left = (int) std::floor (x - PlayheadRenderer::reachLeft);
    const auto right = (int) std::ceil (x + PlayheadRenderer::reachRight) + 1;
    return { left, 0, right - left, content.getHeight() };
}

void PianoRoll::refreshPlayhead()
{
    const auto newProgress = playhead.paintProgress (processor, model);
    if (newProgress == shownPlayheadProgress)
        return;

    const auto oldStrip = playheadStrip (shownPlayheadProgress);
    const auto newStrip = playheadStrip (newProgress);
    shownPlayheadProgress = newProgress;

    const auto dirty = oldStrip.isEmpty() ? newStrip : (newStrip.isEmpty() ? oldStrip : oldStrip.getUnion (newStrip));
    if (! dirty.isEmpty())
        content.repaint (dirty);
}
