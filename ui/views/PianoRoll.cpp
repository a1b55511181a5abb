#include "ui/views/PianoRoll.h"

#include "algorithms/MidiBufferAppender.h"
#include "algorithms/MidiByteRules.h"
#include "core/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/views/EmptyStateQuips.h"
#include "ui/views/LoopMidiExport.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/OpenNoteQueues.h"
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
constexpr double openNoteSeconds = 0.25;
constexpr double defaultLoopSeconds = 4.0;
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;
constexpr int defaultLowestPitch = 48;
constexpr int defaultHighestPitch = 84;
constexpr int flashMilliseconds = 200;
constexpr int timerMilliseconds = 16;
constexpr float playheadEpsilon = 0.001f;
constexpr int scrollBarThickness = 8;
constexpr int previewVelocity = 90;

bool isBlackKey (int pitch)
{
    switch (pitch % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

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

int truncatedSamples (double seconds, double rate)
{
    return (int) juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (seconds * rate));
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
    historyButton.onClick = [this] { if (onHistoryClicked) onHistoryClicked(); };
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
}

PianoRoll::~PianoRoll()
{
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
// The model

void PianoRoll::setMidiData (const juce::MidiBuffer& midi, double newSampleRate, double newLengthSeconds, double newTempo)
{
    if (&midi != &midiBuffer)
        midiBuffer = midi;

    // A rate of 0 would turn every time into infinity; callers mean the usual rate then.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
    tempo = newTempo > 0.0 ? newTempo : fallbackTempo;
    givenLengthSeconds = newLengthSeconds;

    selectedNotes.clear();
    deletedNotes.clear();
    lastDeletion.clear();
    pressedKeyPitch = -1;
    flashNoteIndex = -1;
    resetButton.setVisible (false);
    undoButton.setVisible (false);

    readNotes();
    chordButton.setVisible (! midiBuffer.isEmpty() && chordLaneEnabled);

    if (newLengthSeconds > 0.0)
        lengthSeconds = newLengthSeconds;

    updatePitchRange();

    if (! isRecording)
    {
        if (! resetLoopToWholeClip())
        {
            loopStart = 0.0;
            loopEnd = defaultLoopSeconds;
        }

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

void PianoRoll::readNotes()
{
    notes.clearQuick();
    usedPitches.clearQuick();

    if (midiBuffer.isEmpty())
        return;

    OpenNoteQueues open;
    OpenNoteQueues::OpenNote started;
    int latestSample = 0;
    notes.ensureStorageAllocated (midiBuffer.getNumEvents() / 2 + 1);

    for (const auto metadata : midiBuffer)
    {
        latestSample = juce::jmax (latestSample, metadata.samplePosition);

        if (! MidiByteRules::isWellFormedNote (metadata.data, metadata.numBytes))
            continue;

        const auto status = metadata.data[0];
        const auto channel = (status & 0x0f) + 1;
        const auto pitch = (int) metadata.data[1];
        const auto velocity = (int) metadata.data[2];
        const auto time = metadata.samplePosition / sampleRate;

        if ((status & 0xf0) == 0x90 && velocity > 0)
        {
            open.open (channel, pitch, time, velocity);
        }
        else if (open.closeOldest (channel, pitch, started))
        {
            const auto duration = time - started.start;
            if (duration > 0.0)
                notes.add ({ pitch, channel, started.start, duration, started.velocity });
        }
    }

    open.forEachStillOpen ([this] (const OpenNoteQueues::OpenNote& note)
    {
        const auto duration = (isRecording && givenLengthSeconds > note.start) ? givenLengthSeconds - note.start : openNoteSeconds;
        notes.add ({ note.pitch, note.channel, note.start, duration, note.velocity });
    });

    lengthSeconds = latestSample / sampleRate;

    bool used[128] {};
    for (const auto& note : notes)
        used[note.pitch] = true;
    for (int pitch = 127; pitch >= 0; --pitch)
        if (used[pitch])
            usedPitches.add (pitch);
}

void PianoRoll::updatePitchRange()
{
    if (notes.isEmpty())
    {
        lowestPitch = defaultLowestPitch;
        highestPitch = defaultHighestPitch;
        return;
    }

    // usedPitches runs from the highest pitch down.
    const auto lowest = usedPitches.getLast();
    const auto highest = usedPitches.getFirst();
    lowestPitch = lowest < 4 ? 0 : lowest - 3;
    highestPitch = highest > 123 ? 127 : highest + 3;
}

juce::MidiBuffer PianoRoll::getLoopRegionMidiData() const
{
    juce::MidiBuffer region;
    if (notes.isEmpty())
        return region;

    struct Event
    {
        int position;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    events.reserve ((size_t) notes.size() * 2);

    const auto loopSamples = truncatedSamples (loopEnd - loopStart, sampleRate);

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes.getReference (i);
        if (deletedNotes.contains (i) || note.startTime < loopStart - 0.0001 || note.startTime >= loopEnd)
            continue;

        const auto channel = juce::jlimit (1, 16, note.channel);
        const auto pitch = note.pitch & 127;

        // A note that starts just before the loop start belongs to the loop: it starts at 0,
        // never before the buffer does.
        const auto on = juce::jmax (0, truncatedSamples (note.startTime - loopStart, sampleRate));
        const auto off = juce::jmax (on, juce::jmin (loopSamples, truncatedSamples (note.startTime + note.duration - loopStart, sampleRate)));

        events.push_back ({ on, juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) juce::jmin (127, note.velocity)) });
        events.push_back ({ off, juce::MidiMessage::noteOff (channel, pitch, (juce::uint8) 0) });
    }

    // Ordered once and appended, as addEvent one by one would order them, without its search.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.position < b.position; });
    MidiBufferAppender out (region, 0);
    for (const auto& event : events)
        out.add (event.message, event.position);
    return region;
}

void PianoRoll::deleteSelection()
{
    if (selectedNotes.isEmpty())
        return;

    lastDeletion.clearQuick();
    for (const auto index : selectedNotes)
    {
        lastDeletion.add (index);
        deletedNotes.add (index);
    }
    selectedNotes.clear();

    updateEditButtons();
    if (onLoopRegionChanged)
        onLoopRegionChanged();
    content.repaint();
    OVLogger::getInstance()->logDebug ("PianoRoll: Deleted notes, total deleted: " + juce::String (deletedNotes.size()));
}

bool PianoRoll::undoLastDeletion()
{
    if (lastDeletion.isEmpty())
        return false;

    for (const auto index : lastDeletion)
        deletedNotes.removeValue (index);

    OVLogger::getInstance()->logDebug ("PianoRoll: Undo " + juce::String (lastDeletion.size()) + " notes");
    lastDeletion.clear();

    updateEditButtons();
    if (onLoopRegionChanged)
        onLoopRegionChanged();
    content.repaint();
    return true;
}

void PianoRoll::selectAll()
{
    selectedNotes.clear();
    for (int i = 0; i < notes.size(); ++i)
        if (! deletedNotes.contains (i))
            selectedNotes.add (i);
    content.repaint();
}

void PianoRoll::clearSelection()
{
    selectedNotes.clear();
    content.repaint();
}

void PianoRoll::resetDeletions()
{
    deletedNotes.clear();
    selectedNotes.clear();
    lastDeletion.clear();

    updateEditButtons();
    if (onLoopRegionChanged)
        onLoopRegionChanged();
    content.repaint();
    OVLogger::getInstance()->logDebug ("PianoRoll: Reset to original MIDI");
}

void PianoRoll::updateEditButtons()
{
    resetButton.setVisible (! deletedNotes.isEmpty());
    undoButton.setVisible (! lastDeletion.isEmpty());
    resized();
}

bool PianoRoll::resetLoopToWholeClip()
{
    if (lengthSeconds <= 0.0)
        return false;

    loopStart = 0.0;
    loopEnd = juce::jmax (lengthSeconds, minimumLoopSeconds);
    return true;
}

//==============================================================================
// The view: zoom, fold, chord lane

void PianoRoll::zoomToFit()
{
    const auto width = viewport.getWidth();
    if (lengthSeconds <= 0.0 || width <= fitMargin)
        return;

    pixelsPerSecond = (width - fitMargin) / lengthSeconds;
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
    const auto fit = (width <= fitMargin || lengthSeconds <= 0.0) ? 1.0 : (width - fitMargin) / lengthSeconds;
    pixelsPerSecond = juce::jmax (pixelsPerSecond / zoomStep, fit);
    viewport.setScrollBarsShown (false, pixelsPerSecond > fit + 0.01);
    layOutNoteArea();
    scrollNoteAreaToStart();
    repaint();
}

void PianoRoll::toggleFold()
{
    folded = ! folded;
    foldButton.setButtonText (folded ? "Unfd" : "Fold");
    repaint();
    content.repaint();
}

void PianoRoll::toggleChordLane()
{
    showChordLane = ! showChordLane;
    content.repaint();
}

void PianoRoll::chordButtonClicked()
{
    if (chordSegments.empty() && onDetectChords)
        onDetectChords();
    else
        toggleChordLane();

    content.repaint();
}

int PianoRoll::noteAreaWidth() const
{
    const auto width = viewport.getWidth();
    if (isRecording || lengthSeconds <= 0.0)
        return width;

    return juce::jmax (width, (int) std::floor (lengthSeconds * pixelsPerSecond) + fitMargin);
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
// Coordinates and rows

double PianoRoll::visibleStart() const
{
    return isRecording ? recordingViewStart : 0.0;
}

double PianoRoll::visibleSpan() const
{
    return isRecording ? recordingViewSeconds : lengthSeconds;
}

float PianoRoll::timeToX (double time) const
{
    if (! isRecording)
        return (float) (time * pixelsPerSecond);

    if (recordingViewSeconds <= 0.0)
        return 0.0f;

    return (float) (content.getWidth() * (double) (float) (time - recordingViewStart) / recordingViewSeconds);
}

double PianoRoll::xToTime (float x) const
{
    if (isRecording)
        return recordingViewSeconds <= 0.0 || content.getWidth() <= 0 ? 0.0
                                                                     : recordingViewSeconds * x / content.getWidth() + recordingViewStart;

    return pixelsPerSecond <= 0.0 ? 0.0 : x / pixelsPerSecond;
}

float PianoRoll::durationToWidth (double duration) const
{
    if (! isRecording)
        return (float) (duration * pixelsPerSecond);

    return recordingViewSeconds <= 0.0 ? 0.0f : (float) (content.getWidth() * duration / recordingViewSeconds);
}

PianoRoll::RowLayout PianoRoll::rowLayout (float height) const
{
    RowLayout layout;
    layout.rows = folded ? usedPitches.size() : highestPitch - lowestPitch + 1;
    if (layout.rows > 0)
        layout.rowHeight = juce::jmax (0.0f, height) / (float) layout.rows;
    return layout;
}

int PianoRoll::pitchOfRow (int row) const
{
    return folded ? usedPitches[row] : highestPitch - row;
}

int PianoRoll::rowOfPitch (int pitch) const
{
    if (folded)
        return usedPitches.indexOf (pitch);

    return pitch > highestPitch ? -1 : highestPitch - pitch;
}

double PianoRoll::snapTempo() const
{
    return processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
}

juce::String PianoRoll::getNoteName (int pitch) const
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto safePitch = juce::jlimit (0, 127, pitch);
    return juce::String (names[safePitch % 12]) + juce::String (safePitch / 12 - 2);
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
    isRecording = true;
    recordingViewStart = 0.0;
    showChordLane = false;
    folded = false;
    foldButton.setButtonText ("Fold");
    lowestPitch = defaultLowestPitch;
    highestPitch = defaultHighestPitch;
    recordingViewSeconds = 1920.0 / snapTempo();
    viewport.setScrollBarsShown (false, false);
    resized();
    repaint();
    content.repaint();
}

void PianoRoll::stopRecording()
{
    if (! isRecording)
        return;

    isRecording = false;
    recordingViewStart = 0.0;

    if (getWidth() < 1 || getHeight() < 1)
    {
        OVLogger::getInstance()->logDebug ("PianoRoll::stopRecording - component not ready, skipping UI update");
        return;
    }

    if (! resetLoopToWholeClip())
    {
        loopStart = 0.0;
        loopEnd = defaultLoopSeconds;
    }

    viewport.setScrollBarsShown (false, false);
    layOutNoteArea();
    zoomToFit();
    content.repaint();
    OVLogger::getInstance()->logDebug ("PianoRoll::stopRecording duration=" + juce::String (lengthSeconds, 2) + "s");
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

    if (zoomToFitPending && ! isRecording && lengthSeconds > 0.0 && viewport.getWidth() > fitMargin)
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

    paintKeyboard (g);
}

void PianoRoll::paintOverChildren (juce::Graphics& g)
{
    // Over the note area and the header, which would hide it otherwise.
    if (isFileDragOver)
        paintDropHighlight (g);
}

void PianoRoll::paintKeyboard (juce::Graphics& g)
{
    const auto strip = keyboardStrip();
    const auto layout = rowLayout ((float) strip.getHeight());
    if (strip.isEmpty() || layout.rows <= 0)
        return;

    if (folded || layout.rowHeight < 4.0f)
        paintFoldedKeys (g, strip, layout);
    else
        paintPianoKeys (g, strip, layout);
}

void PianoRoll::paintFoldedKeys (juce::Graphics& g, juce::Rectangle<int> strip, const RowLayout& layout)
{
    const auto rowH = layout.rowHeight;
    const auto ky = (float) strip.getY();
    const auto kw = (float) strip.getWidth();
    g.setFont (juce::Font (rowH >= 16.0f ? 10.0f : 8.0f));

    for (int row = 0; row < layout.rows; ++row)
    {
        const auto pitch = pitchOfRow (row);
        const auto top = ky + row * rowH;
        const auto colour = pitch == pressedKeyPitch ? 0xffff8c00 : (isBlackKey (pitch) ? 0xff2a2a2a : 0xff8a8a8a);
        g.setColour (juce::Colour ((juce::uint32) colour));
        g.fillRect (juce::Rectangle<float> (0.0f, top, kw, rowH));

        g.setColour (juce::Colour (0xff1a1a1a));
        g.fillRect (0, (int) std::floor (top), strip.getWidth(), 1);

        if (rowH >= 12.0f)
        {
            g.setColour (juce::Colour (0xffe8e8e8));
            g.drawText (getNoteName (pitch), juce::Rectangle<float> (0.0f, top, kw, rowH), juce::Justification::centred, true);
        }
    }
}

void PianoRoll::paintPianoKeys (juce::Graphics& g, juce::Rectangle<int> strip, const RowLayout& layout)
{
    const auto rowH = layout.rowHeight;
    const auto ky = strip.getY();
    const auto kw = strip.getWidth();
    const auto bottom = strip.getBottom();
    const auto half = kw / 2;
    const auto inset = juce::jmax (1, half * 3 / 16);

    const auto rowTop = [&] (int row) { return ky + (int) std::floor (row * rowH); };
    const auto rowBottom = [&] (int row) { return row + 1 >= layout.rows ? bottom : rowTop (row + 1); };

    g.setColour (juce::Colour (0xff8a8a8a));
    g.fillRect (strip);

    for (int row = 0; row < layout.rows; ++row)
    {
        const auto pitch = pitchOfRow (row);
        const auto top = rowTop (row);
        const auto height = rowBottom (row) - top;

        if (isBlackKey (pitch))
        {
            g.setColour (juce::Colours::black);
            g.fillRect (0, top + height / 2, kw, 1);
            g.fillRect (0, top, inset, height);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5a), (float) inset, 0.0f,
                                                     juce::Colour (0xff0a0a0a), (float) half, 0.0f, false));
            g.fillRect (inset, top, half - inset, height);
        }
        else if (pitch % 12 == 4 || pitch % 12 == 11)
        {
            g.setColour (juce::Colours::black);
            g.fillRect (0, top, kw, 1);
        }
    }

    paintPressedKey (g, strip, layout);

    if (rowH >= 12.0f)
    {
        g.setFont (juce::Font (rowH >= 16.0f ? 12.0f : 10.0f));
        g.setColour (juce::Colour (0xff1a1a1a));
        for (int row = 0; row < layout.rows; ++row)
        {
            const auto pitch = pitchOfRow (row);
            if (isBlackKey (pitch))
                continue;
            const auto top = rowTop (row);
            g.drawText (getNoteName (pitch), half, top, kw - half, rowBottom (row) - top, juce::Justification::centred, true);
        }
    }

    g.setColour (juce::Colours::black);
    g.drawRect (strip, 1);
}

void PianoRoll::paintPressedKey (juce::Graphics& g, juce::Rectangle<int> strip, const RowLayout& layout)
{
    const auto row = pressedKeyPitch >= 0 ? rowOfPitch (pressedKeyPitch) : -1;
    if (row < 0 || row >= layout.rows)
        return;

    const auto kw = strip.getWidth();
    const auto half = kw / 2;
    const auto rowTop = [&] (int r) { return strip.getY() + (int) std::floor (r * layout.rowHeight); };
    const auto rowBottom = [&] (int r) { return r + 1 >= layout.rows ? strip.getBottom() : rowTop (r + 1); };
    const auto top = rowTop (row);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
    if (isBlackKey (pressedKeyPitch))
    {
        g.fillRect (0, top, half, rowBottom (row) - top);
        return;
    }

    g.fillRect (0, top, kw, rowBottom (row) - top);

    // Right of the black keys a white key also owns the half of each black neighbour next to it.
    if (row > 0 && isBlackKey (pitchOfRow (row - 1)))
    {
        const auto middle = (rowTop (row - 1) + top) / 2;
        g.fillRect (half, middle, kw - half, top - middle);
    }
    if (row + 1 < layout.rows && isBlackKey (pitchOfRow (row + 1)))
    {
        const auto below = rowTop (row + 1);
        const auto middle = (below + rowBottom (row + 1)) / 2;
        g.fillRect (half, below, kw - half, middle - below);
    }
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
    const auto layout = rowLayout ((float) strip.getHeight());
    if (strip.getHeight() <= 0 || layout.rows <= 0 || layout.rowHeight <= 0.0f)
        return;

    const auto row = (int) std::floor ((event.position.y - (float) strip.getY()) / layout.rowHeight);
    if (row < 0 || row >= layout.rows)
        return;

    pressedKeyPitch = pitchOfRow (row);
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
        if (selectedNotes.isEmpty())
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

    if (processor == nullptr)
        return;

    const bool active = isGenerationView ? ProcessorPlayback::isGenerationPlaybackActive (*processor)
                                         : ProcessorPlayback::isMasterPlaying (*processor);
    if (! active)
    {
        if (playheadProgress >= 0.0f)
        {
            playheadProgress = -1.0f;
            refreshPlayhead();
        }
        return;
    }

    float progress = 0.0f;
    if (! isGenerationView)
        progress = ProcessorPlayback::masterProgress (*processor);
    else if (generationId.isNotEmpty())
        progress = processor->getLiveProgressForGenId (generationId);
    else
        progress = ProcessorPlayback::armedOrParallelProgress (*processor);

    if (isGenerationView && progress < 0.0f)
        progress = 0.0f;

    if (std::abs (progress - playheadProgress) > playheadEpsilon)
    {
        playheadProgress = progress;
        refreshPlayhead();
    }
}

int PianoRoll::playedWidth() const
{
    const auto w = content.getWidth();
    if (isRecording || lengthSeconds <= 0.0)
        return w;

    return juce::jlimit (0, w, (int) (lengthSeconds * pixelsPerSecond));
}

float PianoRoll::computePlayheadPaintProgress() const
{
    if (! (playheadProgress >= 0.0f && playheadProgress <= 1.0f))
        return -1.0f;

    auto progress = playheadProgress;
    if (processor == nullptr)
        return progress;

    if (! isGenerationView)
        progress = ProcessorPlayback::isMasterPlaying (*processor) ? juce::jmin (1.0f, ProcessorPlayback::masterProgress (*processor)) : -1.0f;

    if (isGenerationView && lengthSeconds > 0.0)
    {
        auto time = generationId.isNotEmpty() ? processor->getLivePlaybackTimeForGenId (generationId)
                                              : processor->getCurrentPlaybackTimeSeconds();
        if (time >= 0.0)
        {
            if (loopEnd - loopStart > 0.001)
                time = std::fmod (time, loopEnd - loopStart);
            progress = (float) juce::jlimit (0.0, 1.0, (loopStart + time) / lengthSeconds);
        }
    }
    else if (! isGenerationView && ProcessorPlayback::isMasterLooping (*processor) && lengthSeconds > 0.0)
    {
        progress = (float) ((ProcessorPlayback::masterLoopPositionSeconds (*processor) + loopStart) / lengthSeconds);
    }

    return progress;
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
    const auto newProgress = computePlayheadPaintProgress();
    if (newProgress == shownPlayheadProgress)
        return;

    const auto oldStrip = playheadStrip (shownPlayheadProgress);
    const auto newStrip = playheadStrip (newProgress);
    shownPlayheadProgress = newProgress;

    const auto dirty = oldStrip.isEmpty() ? newStrip : (newStrip.isEmpty() ? oldStrip : oldStrip.getUnion (newStrip));
    if (! dirty.isEmpty())
        content.repaint (dirty);
}

//==============================================================================
// Files in and out

bool PianoRoll::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& name : files)
        if (MidiFileImport::hasMidiFileName (name))
            return true;
    return false;
}

void PianoRoll::fileDragEnter (const juce::StringArray& files, int, int)
{
    for (const auto& name : files)
    {
        if (! MidiFileImport::hasMidiFileName (name))
            continue;

        isFileDragOver = true;
        draggedFileName = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        repaint();
        return;
    }
}

void PianoRoll::fileDragExit (const juce::StringArray&)
{
    if (! isFileDragOver)
        return;

    isFileDragOver = false;
    draggedFileName.clear();
    repaint();
}

void PianoRoll::filesDropped (const juce::StringArray& files, int, int)
{
    loadFirstReadableMidiFile (files);

    isFileDragOver = false;
    draggedFileName.clear();
    repaint();
    content.repaint();
}

bool PianoRoll::loadFirstReadableMidiFile (const juce::StringArray& files)
{
    const auto fileTempo = processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
    const auto processorRate = processor != nullptr ? ProcessorPlayback::sampleRate (*processor) : 0.0;
    const auto fileRate = processorRate > 0.0 ? processorRate : sampleRate;

    juce::String firstRefusedName, firstProblem;

    for (const auto& name : files)
    {
        if (! MidiFileImport::hasMidiFileName (name) || ! juce::File::isAbsolutePath (name))
            continue;

        const juce::File file (name);
        if (file.isDirectory())
            continue;

        const auto result = MidiFileImport::read (file, fileTempo, fileRate);
        if (! result.ok)
        {
            OVLogger::getInstance()->logInfo ("PianoRoll: " + file.getFileName() + " not loaded: " + result.problem);
            if (firstProblem.isEmpty())
            {
                firstRefusedName = file.getFileName();
                firstProblem = result.problem;
            }
            continue;
        }

        // The length is the file's last event rounded up to whole four-beat bars.
        const auto barSeconds = 4.0 * 60.0 / fileTempo;
        const auto seconds = result.lastEventTick / result.ticksPerQuarterNote * 60.0 / fileTempo;
        const auto bars = std::ceil (seconds / barSeconds - 1.0e-9);
        loadMidiFile (file, result.midi, fileTempo, fileRate, juce::jmax (0.0, bars) * barSeconds);
        return true;
    }

    if (firstProblem.isNotEmpty())
        refuseFile (firstRefusedName, firstProblem);
    return false;
}

void PianoRoll::loadMidiFile (const juce::File& file, const juce::MidiBuffer& midi, double fileTempo, double fileRate, double length)
{
    OVLogger::getInstance()->logDebug ("PianoRoll: Loaded " + file.getFileName() + " (" + juce::String (midi.getNumEvents())
                                       + " events, " + juce::String (length, 2) + "s)");
    setMidiData (midi, fileRate, length, fileTempo);

    if (onMidiFileLoaded)
        onMidiFileLoaded (midiBuffer, file.getFileNameWithoutExtension());
}

void PianoRoll::refuseFile (const juce::String& fileName, const juce::String& problem)
{
    if (onFileRefused)
        onFileRefused ("Cannot Load MIDI File", "\"" + fileName + "\" was not loaded. " + problem);
}

void PianoRoll::browseForMidiFile()
{
    auto folder = juce::File();
    const auto stored = SettingsManager::getInstance()->getLastMidiImportFolder ({});
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored))
        folder = juce::File (stored);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // The chooser outlives this call: its callback holds it until the dialog has answered.
    auto chooser = std::make_shared<juce::FileChooser> ("Select MIDI File", folder, "*.mid;*.midi");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis = juce::Component::SafePointer<PianoRoll> (this), chooser] (const juce::FileChooser& finished)
    {
        const auto file = finished.getResult();
        if (safeThis == nullptr || ! file.existsAsFile())
            return;

        auto* settings = SettingsManager::getInstance();
        settings->setLastMidiImportFolder (file.getParentDirectory().getFullPathName());
        settings->save();
        safeThis->filesDropped ({ file.getFullPathName() }, 0, 0);
    });
}

juce::File PianoRoll::writeLoopFileForDrag() const
{
    const auto loop = getLoopRegionMidiData();
    if (loop.isEmpty())
        return {};

    return LoopMidiExport::writeFreshFile (loop, sampleRate, tempo);
}

void PianoRoll::startLoopDragOut()
{
    const auto file = writeLoopFileForDrag();
    if (file.existsAsFile() && startExternalFileDrag)
        startExternalFileDrag (file);
}
