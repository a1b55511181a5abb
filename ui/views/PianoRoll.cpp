/*
 * Shows one clip and turns header buttons, keys and resizes into changes of the model or the view.
 * setMidiData hands the clip to the model first, then derives the pitch rows, the zoom or
 * recording window and the layout from it. Model changes come back through pianoRollModelChanged,
 * which refreshes the edit buttons and repaints the note area. The coordinate methods serve two
 * time scales: pixelsPerSecond for a finished clip, and a window stretched over the note area
 * while recording. Scroll bar visibility has to be set before layOutNoteArea, which reads the
 * height a bar leaves free.
 */
#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/views/EmptyStateQuips.h"
#include "ui/views/PianoRollKeyboard.h"
#include "ui/views/PianoRollPlayhead.h"
#include "ui/views/ProcessorPlayback.h"

#include <cmath>

namespace
{
constexpr int headerHeight = 32;
constexpr int keyboardWidth = 45;
// Pixels kept free to the right of a fitted clip; a viewport no wider than this cannot be fitted
// at all.
constexpr int fitMargin = 20;
constexpr double maximumPixelsPerSecond = 200.0;
constexpr double zoomStep = 1.5;
constexpr double fallbackTempo = 120.0;
constexpr int flashMilliseconds = 200;
constexpr int timerMilliseconds = 16;
constexpr int scrollBarThickness = 8;
constexpr int previewVelocity = 90;
} // namespace

//==============================================================================
PianoRoll::PianoRoll()
{
    setOpaque (true); // paint() fills the whole roll
    setUpHeaderActions();

    setWantsKeyboardFocus (true);
    content.setWantsKeyboardFocus (true);

    // Passing false leaves ownership with the roll: content is a member, so the viewport must not
    // delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (false, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);

    emptyStateText = EmptyStateQuips::pick (juce::Random::getSystemRandom());
    model.addListener (this);
}

void PianoRoll::setUpHeaderActions()
{
    header.setAction (HeaderButton::zoomIn, [this] { zoomIn(); });
    header.setAction (HeaderButton::zoomOut, [this] { zoomOut(); });
    header.setAction (HeaderButton::fold, [this] { toggleFold(); });
    header.setAction (HeaderButton::load, [this] { browseForMidiFile(); });
    header.setAction (HeaderButton::reset, [this] { resetDeletions(); });
    header.setAction (HeaderButton::undo, [this] { undoLastDeletion(); });
    header.setAction (HeaderButton::history, [this] { historyButtonClicked(); });
    header.setAction (HeaderButton::chord, [this] { chordButtonClicked(); });
    header.setChordDoubleClickAction (
        [this]
        {
            // Looked up at click time, so a handler the owner sets after construction is still
            // reached.
            if (onDetectChords)
                onDetectChords();
        });
    header.setDragOutAction ([this] { fileActions.startLoopDragOut(); });
}

PianoRoll::~PianoRoll()
{
    model.removeListener (this);
    stopTimer();
    // content is declared after viewport and is therefore destroyed first, so it is detached while
    // both still exist.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
// The clip

void PianoRoll::setMidiData (const juce::MidiBuffer& midi, double newSampleRate, double newLengthSeconds, double newTempo)
{
    pressedKeyPitch = -1;
    // The index refers to the previous clip's notes and would light an unrelated note of the new
    // one.
    flashNoteIndex = -1;
    model.setClip (midi, newSampleRate, newLengthSeconds, newTempo, recording);
    header.setChordButtonShown (! model.getMidi().isEmpty() && chordLaneEnabled);

    rows.fitTo (model.getUsedPitches());

    const auto lengthSeconds = model.getLengthSeconds();
    if (! recording)
    {
        if (lengthSeconds > 0.0)
        {
            // Before the first layout the viewport has no usable width, so the fit is put off
            // until resized() finds one.
            if (viewport.getWidth() > fitMargin)
                zoomToFit();
            else
                zoomToFitPending = true;
        }
    }
    else if (lengthSeconds > recordingViewSeconds)
    {
        // A take of 20 s in a 16 s window starts the view at 4 s, which keeps its newest end at
        // the right edge.
        recordingViewStart = lengthSeconds - recordingViewSeconds;
    }

    resized();

    // Starting a running timer again would begin its interval anew, so clips arriving in quick
    // succession could hold back the ticks.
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
    // With nothing deleted, the owner is not notified and nothing is logged.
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
    // The header is laid out again only when showEditButtons returns true, not on each model
    // change.
    if (header.showEditButtons (model.getNumDeleted() > 0, model.canUndoDeletion()))
        resized();
}

//==============================================================================
// The view: zoom, fold, chord lane

void PianoRoll::zoomToFit()
{
    const auto width = viewport.getWidth();
    if (model.getLengthSeconds() <= 0.0 || width <= fitMargin)
        return;

    // A 10 s clip in a 620 pixel viewport gets 60 pixels per second: 600 for the clip, to which
    // noteAreaWidth adds the margin of 20, filling the width exactly.
    pixelsPerSecond = (width - fitMargin) / model.getLengthSeconds();
    viewport.setScrollBarsShown (false, false);
    layOutNoteArea();
    scrollNoteAreaToStart();
    zoomToFitPending = false;
    repaint();
}

void PianoRoll::zoomIn()
{
    // From 50 pixels per second one step gives 75; repeated steps stop at 200.
    pixelsPerSecond = juce::jmin (pixelsPerSecond * zoomStep, maximumPixelsPerSecond);
    viewport.setScrollBarsShown (false, true);
    layOutNoteArea();
    scrollNoteAreaToStart();
    repaint();
}

void PianoRoll::zoomOut()
{
    const auto width = viewport.getWidth();
    // The zoom that fits the whole clip is the lower limit. Without a usable width or a clip
    // length, 1 pixel per second takes its place and avoids dividing by zero.
    const auto fit = (width <= fitMargin || model.getLengthSeconds() <= 0.0) ? 1.0 : (width - fitMargin) / model.getLengthSeconds();
    pixelsPerSecond = juce::jmax (pixelsPerSecond / zoomStep, fit);
    // The tolerance of 0.01 keeps the bar hidden at the fitted zoom even when the value is off by
    // a rounding error.
    viewport.setScrollBarsShown (false, pixelsPerSecond > fit + 0.01);
    layOutNoteArea();
    scrollNoteAreaToStart();
    repaint();
}

void PianoRoll::toggleFold()
{
    rows.setFolded (! rows.isFolded());
    header.showFolded (rows.isFolded());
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
    header.setChordButtonShown (true);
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
    // Without segments the click asks the owner to detect chords; once there are some, or when no
    // handler is set, it shows or hides the lane.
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

    // Never narrower than the viewport, so the note area covers it even when the clip is zoomed
    // out.
    return juce::jmax (width, (int) std::floor (model.getLengthSeconds() * pixelsPerSecond) + fitMargin);
}

void PianoRoll::layOutNoteArea()
{
    // The viewport first has to see the new width to decide whether it needs a bar; only then is
    // the remaining height known.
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

void PianoRoll::setEmptyStateText (const juce::String& text)
{
    emptyStateText = text;
    content.repaint();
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
    // Outside a recording the clip starts at x = 0. In a recording the window spans the content:
    // with 800 pixels showing 16 s from 4 s on, a time of 12 s falls at 400.
    if (! recording)
        return (float) (time * pixelsPerSecond);

    if (recordingViewSeconds <= 0.0)
        return 0.0f;

    return (float) (content.getWidth() * (double) (float) (time - recordingViewStart) / recordingViewSeconds);
}

double PianoRoll::xToTime (float x) const
{
    // The inverse of timeToX; a zero width, window or zoom gives 0 instead of a division by zero.
    if (recording)
        return recordingViewSeconds <= 0.0 || content.getWidth() <= 0 ? 0.0
                                                                      : recordingViewSeconds * x / content.getWidth() + recordingViewStart;

    return pixelsPerSecond <= 0.0 ? 0.0 : x / pixelsPerSecond;
}

float PianoRoll::durationToWidth (double duration) const
{
    if (! recording)
        return (float) (duration * pixelsPerSecond);

    // A length needs no window start subtracted: 2 s of a 16 s window over 800 pixels is 100 wide.
    return recordingViewSeconds <= 0.0 ? 0.0f : (float) (content.getWidth() * duration / recordingViewSeconds);
}

double PianoRoll::snapTempo() const
{
    return processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
}

bool PianoRoll::isAudioFile (const juce::String& name) const
{
    // Judges by the ending alone and ignores case, so "Loop.WAV" counts; the file is not opened.
    for (const auto* extension : { ".wav", ".aiff", ".aif", ".flac", ".ogg", ".mp3" })
        if (name.endsWithIgnoreCase (extension))
            return true;
    return false;
}

//==============================================================================
// Recording display

void PianoRoll::startRecording()
{
    // Set before resized(), because noteAreaWidth and the time conversions choose the recording
    // window by this flag.
    recording = true;
    recordingViewStart = 0.0;
    showChordLane = false;
    rows.setFolded (false);
    header.showFolded (false);
    rows.resetRange();
    // 32 beats of 60 / tempo seconds each: 1920 / 120 gives 16 s. The length is fixed here, so a
    // tempo change during the take does not rescale the display.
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

    // Cleared before the layout below, since noteAreaWidth would otherwise still return the bare
    // viewport width and ignore the clip's length.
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

    header.layOut (w);

    // The minimums keep the viewport's size from turning negative when the roll is smaller than
    // its header or keyboard.
    const auto left = juce::jmin (w, keyboardWidth);
    const auto top = juce::jmin (h, headerHeight);
    viewport.setBounds (left, top, w - left, h - top);
    layOutNoteArea();

    // Carries out the fit that setMidiData had to put off. zoomToFit lays out only the note area
    // and does not call resized(), so this does not loop.
    if (zoomToFitPending && ! recording && model.getLengthSeconds() > 0.0 && viewport.getWidth() > fitMargin)
        zoomToFit();
}

juce::Rectangle<int> PianoRoll::keyboardStrip() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, headerHeight);
    // In a roll 300 high the strip starts at 46, below 32 of header and 14 of loop strip, and is
    // 254 high; a scroll bar of 8 shortens it to 246.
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
    if (fileActions.isFileDragOver())
        fileActions.paintDropHighlight (g);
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

    // With rows 10 high, 25 pixels down is row 2. Flooring matters above the strip: half a row too
    // high gives -1 and is rejected, where a plain cast would yield row 0.
    const auto row = (int) std::floor ((event.position.y - (float) strip.getY()) / layout.rowHeight);
    if (row < 0 || row >= layout.rows)
        return;

    pressedKeyPitch = rows.pitchOfRow (row);
    processor->previewMidiNote (pressedKeyPitch, (juce::uint8) previewVelocity, previewSlot);
    repaint();
}

void PianoRoll::mouseUp (const juce::MouseEvent&)
{
    // A release that did not follow a sounded key has no highlight to remove and needs no repaint.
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
        // Returning false lets the key travel on to the parent components when there is nothing to
        // delete.
        if (model.getNumSelected() == 0)
            return false;
        deleteSelection();
        return true;
    }

    if (plain && code == juce::KeyPress::escapeKey)
    {
        // Escape counts as handled even when nothing was selected.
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
    // The unsigned subtraction stays correct when the millisecond counter wraps to 0. The flash
    // ends on the first tick at least 200 ms after its start.
    if (flashNoteIndex >= 0 && juce::Time::getMillisecondCounter() - flashStartMs >= (juce::uint32) flashMilliseconds)
    {
        flashNoteIndex = -1;
        content.repaint();
    }

    // follow runs on each tick that has a processor, but the note area is told of a position only
    // when it returns true.
    if (processor != nullptr && playhead.follow (*processor))
        content.showPlayheadAt (playhead.paintProgress (processor, model));
}

void PianoRoll::flashNote (int index)
{
    // A new flash replaces one still running and gets its full 200 ms; timerCallback ends it.
    flashNoteIndex = index;
    flashStartMs = juce::Time::getMillisecondCounter();
}
