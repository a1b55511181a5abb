// The ChordFit tab's two inputs: the chord reference and the melody, taken from a file, the
// recording or a drop, with their labels, thumbnails and the Generate button they enable. Kept
// apart from the tab's controls in ChordFitTab.cpp.

#include "ui/quick/ChordFitTab.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/views/MidiFileChooser.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/PianoRoll.h"
#include "ui/views/ProcessorPlayback.h"

namespace
{
// Beats per minute used when the recording has no tempo above 0, and for the empty thumbnails.
constexpr double fallbackTempo = 120.0;

OVLogger& logger()
{
    return *OVLogger::getInstance();
}

// Relies on the sequence being in time order, so that its last event has the greatest time. An
// empty sequence gives 0.
double lastTimeStamp (const juce::MidiMessageSequence& sequence)
{
    return sequence.getNumEvents() > 0 ? sequence.getEventTime (sequence.getNumEvents() - 1) : 0.0;
}
} // namespace

//==============================================================================
bool ChordFitTab::takeChordReference (const ChordFitInputs::ChordReference& reference, const juce::String& sourceName)
{
    // Forgets the loop length of an earlier reference, so that the refresh below measures the new
    // one by its own total. useRecordingAsChords() sets its loop length after this method returns,
    // since a value set before would be lost here.
    chordLengthTicks = -1.0;
    if (reference.read)
        logger().logDebug ("[ChordFit] Loaded from " + sourceName + ": " + reference.chordNames);

    chordData = reference.data;
    if (! reference.ok)
    {
        // Nothing of the previous reference is left, and every view says so.
        chordData = {};
        chordSequence.clear();
        chordTicksPerQuarter = 480;
        chordDropZone.fileName = {};
        refreshChordInput();
        // Comes after the refresh, so the views are already empty when the message appears. A
        // reason in tooLong takes the place of the general text.
        alert ("Failed to Load",
               reference.tooLong.isNotEmpty() ? reference.tooLong : juce::String ("Could not detect chords in the file."));
        return false;
    }

    // Sequence, resolution and name are all stored before the refresh, because the thumbnail needs
    // the first two together and the zone draws the third.
    chordSequence = reference.sequence;
    chordTicksPerQuarter = reference.ticksPerQuarter;
    chordDropZone.fileName = sourceName;
    refreshChordInput();
    logger().logInfo ("ChordFitTab: Loaded chord reference from " + sourceName + ", " + juce::String ((int) chordData.chords.size())
                      + " chords detected");
    return true;
}

void ChordFitTab::loadChordFile (const juce::File& file)
{
    takeChordReference (ChordFitInputs::readChordFile (file, ProcessorPlayback::hostTempo (processor)), file.getFileName());
}

void ChordFitTab::loadMelodyFile (const juce::File& file)
{
    // Unlike a failed chord load, a failed read returns before anything is stored, so the previous
    // melody stays in place and usable.
    const auto melody = ChordFitInputs::readMelodyFile (file);
    if (! melody.ok)
    {
        alert ("Failed to Load", "Could not read the MIDI file.");
        return;
    }

    melodySequence = melody.sequence;
    melodyTicksPerQuarter = melody.ticksPerQuarter;
    // -1 means no loop length is known. The label then falls back to the last event's time, and
    // the thumbnail's loop end becomes 0.
    melodyLengthTicks = melodyLengthSeconds = -1.0;
    melodyDropZone.fileName = file.getFileName();
    refreshMelodyInput();
    logger().logInfo ("ChordFitTab: Loaded melody from " + file.getFileName() + ", " + juce::String (melodySequence.getNumEvents())
                      + " events");
}

void ChordFitTab::browseForChordFile()
{
    browseFor ("Select Chord Progression MIDI", [this] (const juce::File& file) { loadChordFile (file); });
}

void ChordFitTab::browseForMelodyFile()
{
    browseFor ("Select Melody MIDI", [this] (const juce::File& file) { loadMelodyFile (file); });
}

void ChordFitTab::browseFor (const juce::String& title, std::function<void (const juce::File&)> load)
{
    const auto folder = MidiFileChooser::lastImportFolder();
    // The chooser may answer after the tab is gone. `load` holds a bare `this`, so the SafePointer
    // must be checked before it is called. An empty file fails existsAsFile(), so it is neither
    // loaded nor remembered.
    auto onChosen = [safeTab = juce::Component::SafePointer<ChordFitTab> (this), load] (const juce::File& file)
    {
        if (safeTab == nullptr || ! file.existsAsFile())
            return;

        // Done before loading, so the folder is kept even when the file turns out to be
        // unreadable.
        MidiFileChooser::rememberImportFolderOf (file);
        load (file);
    };

    if (fileChooserLauncher)
    {
        fileChooserLauncher (title, folder, onChosen);
        return;
    }

    MidiFileChooser::launch (title, folder, onChosen);
}

juce::MidiBuffer ChordFitTab::recordingSource() const
{
    // With a piano roll attached the input is its loop region, otherwise the processor's whole
    // master take. Either way the times are in samples, which the callers convert to ticks.
    return pianoRoll != nullptr ? pianoRoll->getLoopRegionMidiData() : processor.copyMasterTake();
}

void ChordFitTab::useRecordingAsMelody()
{
    if (processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto source = recordingSource();
    if (source.isEmpty())
    {
        alert ("No MIDI Data", "The recording is empty.");
        return;
    }

    // The take's tempo turns sample times into ticks; a tempo of 0 or less would give no usable
    // beat length, so 120 replaces it.
    const auto takeTempo = processor.getRecordingTempo() > 0.0 ? processor.getRecordingTempo() : fallbackTempo;
    melodySequence = ChordFitInputs::ticksFromSamples (source, processor.getUsableSampleRate(), takeTempo);
    melodyTicksPerQuarter = ChordFitInputs::recordingTicksPerQuarter;

    // Reset first, so that without a loop in the piano roll no length of an earlier melody is
    // left.
    melodyLengthTicks = melodyLengthSeconds = -1.0;
    if (pianoRoll != nullptr && pianoRoll->getModel().getLoopLength() > 0.0)
    {
        const auto rollTempo = pianoRoll->getModel().getTempo();
        melodyLengthSeconds = pianoRoll->getModel().getLoopLength();
        // Seconds to beats to ticks, at the roll's tempo if it has one, else the take's. A 4
        // second loop at 120 is 120 / 60 x 4 = 8 quarter notes, times recordingTicksPerQuarter.
        melodyLengthTicks =
            (rollTempo > 0.0 ? rollTempo : takeTempo) / 60.0 * melodyLengthSeconds * ChordFitInputs::recordingTicksPerQuarter;
    }

    // A name that isn't empty also makes the zone draw as filled and lets its cross clear the
    // input.
    melodyDropZone.fileName = "Recording";
    refreshMelodyInput();
}

void ChordFitTab::useRecordingAsChords()
{
    if (processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    chordLengthTicks = -1.0;
    const auto source = recordingSource();
    const auto takeTempo = processor.getRecordingTempo();
    double lengthTicks = -1.0;
    if (pianoRoll != nullptr && pianoRoll->getModel().getLoopLength() > 0.0)
    {
        const auto rollTempo = pianoRoll->getModel().getTempo();
        // Tries the roll's tempo, then the take's, then 2 beats per second, which is the fallback
        // of 120. A 3 second loop at 90 gives 1.5 x 3 = 4.5 quarter notes.
        const auto beatsPerSecond = rollTempo > 0.0 ? rollTempo / 60.0 : (takeTempo > 0.0 ? takeTempo / 60.0 : 2.0);
        lengthTicks = pianoRoll->getModel().getLoopLength() * beatsPerSecond * ChordFitInputs::recordingTicksPerQuarter;
    }

    if (source.isEmpty())
    {
        alert ("No MIDI Data", "The recording is empty.");
        return;
    }

    // Read as the file a chord file would be, without writing one.
    const auto asFile =
        ChordFitInputs::recordingAsFile (source, processor.getUsableSampleRate(), takeTempo > 0.0 ? takeTempo : fallbackTempo, lengthTicks);
    // On failure the reference has already been emptied and the user told, so there is nothing
    // left to do here.
    if (! takeChordReference (ChordFitInputs::chordsOf (asFile, takeTempo > 0.0 ? takeTempo : fallbackTempo), "Recording"))
        return;

    if (lengthTicks > 0.0)
    {
        // Must follow takeChordReference(), which resets this to -1 and replaces chordData; a
        // stretch made earlier would be overwritten.
        chordLengthTicks = lengthTicks;
        ChordFitInputs::stretchTo (chordData, lengthTicks);
    }

    // A second refresh, because the one in takeChordReference() ran before the loop length was
    // known and the label and thumbnail depend on it.
    refreshChordInput();
}

void ChordFitTab::clearChords()
{
    // The resolution keeps its last value, which the thumbnail does not read while the sequence is
    // empty; the next load replaces it.
    chordData = {};
    chordSequence.clear();
    chordLengthTicks = -1.0;
    chordDropZone.fileName = {};
    refreshChordInput();
}

void ChordFitTab::clearMelody()
{
    melodySequence.clear();
    melodyLengthTicks = melodyLengthSeconds = -1.0;
    melodyDropZone.fileName = {};
    refreshMelodyInput();
}

// Callers change the chord data first and then call this, which brings zone, thumbnail, label and
// Generate button in line with it.
void ChordFitTab::refreshChordInput()
{
    chordDropZone.repaint();
    updateChordThumbnail();
    updateChordSectionLabel();
    updateGenerateButtonState();
}

void ChordFitTab::refreshMelodyInput()
{
    melodyDropZone.repaint();
    updateMelodyThumbnail();
    updateMelodySectionLabel();
    updateGenerateButtonState();
}

double ChordFitTab::chordLabelLength() const
{
    // The loop length wins when there is one. Otherwise the total found with the chords is used,
    // as for a chord file.
    return chordLengthTicks > 0.0 ? chordLengthTicks : (double) chordData.totalLengthTicks;
}

void ChordFitTab::updateChordSectionLabel()
{
    const auto text = chordData.chords.empty()
        ? juce::String ("CHORD REFERENCE")
        : "CHORD REFERENCE (" + ChordFitInputs::barsText (chordLabelLength(), chordData.ticksPerQuarter) + " bars)";
    chordSectionLabel.setText (text, juce::dontSendNotification);
}

void ChordFitTab::updateMelodySectionLabel()
{
    const auto length = melodyLengthTicks > 0.0 ? melodyLengthTicks : lastTimeStamp (melodySequence);
    const auto text = melodySequence.getNumEvents() == 0
        ? juce::String ("MELODY TO TRANSFORM")
        : "MELODY TO TRANSFORM (" + ChordFitInputs::barsText (length, melodyTicksPerQuarter) + " bars)";
    melodySectionLabel.setText (text, juce::dontSendNotification);
}

void ChordFitTab::updateChordThumbnail()
{
    if (chordSequence.getNumEvents() > 0)
    {
        chordThumbnail.setMidiFile (ChordFitInputs::asFile (chordSequence, chordTicksPerQuarter));
        chordThumbnail.loopStart = 0.0;
        chordThumbnail.loopEnd = juce::jmax (0.0, chordLabelLength());
    }
    else
    {
        chordThumbnail.setMidiBuffer ({}, 44100.0, fallbackTempo);
        chordThumbnail.loopStart = chordThumbnail.loopEnd = 0.0;
    }
    chordThumbnail.repaint();
}

void ChordFitTab::updateMelodyThumbnail()
{
    if (melodySequence.getNumEvents() > 0)
    {
        melodyThumbnail.setMidiFile (ChordFitInputs::asFile (melodySequence, melodyTicksPerQuarter));
        melodyThumbnail.loopStart = 0.0;
        // With no loop length, -1 becomes 0 here. The chord thumbnail differs: chordLabelLength()
        // gives it the chords' total instead.
        melodyThumbnail.loopEnd = juce::jmax (0.0, melodyLengthTicks);
    }
    else
    {
        melodyThumbnail.setMidiBuffer ({}, 44100.0, fallbackTempo);
        melodyThumbnail.loopStart = melodyThumbnail.loopEnd = 0.0;
    }
    melodyThumbnail.repaint();
}

void ChordFitTab::updateGenerateButtonState()
{
    // Generate needs at least one detected chord and one melody event, and stays off while a click
    // is being worked on. A change to any of the three takes effect on the button through a call
    // to this method.
    const auto numChords = (int) chordData.chords.size();
    const auto numEvents = melodySequence.getNumEvents();
    generateButton.setEnabled (! busy && numChords > 0 && numEvents > 0);
    logger().logDebug ("ChordFitTab: updateGenerateButtonState chords=" + juce::String (numChords)
                       + " melodyEvents=" + juce::String (numEvents));
}

//==============================================================================
ChordFitTab::DragTarget ChordFitTab::targetFor (int x, int y) const
{
    // Each zone counts with a margin of 10 pixels, and the melody is tested first, so it wins
    // where the margins overlap. Elsewhere the tab's halves decide: at a width of 400, x = 199
    // goes to the chords and x = 200 to the melody.
    const juce::Point<int> point (x, y);
    if (melodyDropZone.getBounds().expanded (10).contains (point))
        return melodyTarget;
    if (chordDropZone.getBounds().expanded (10).contains (point))
        return chordTarget;
    return x < getWidth() / 2 ? chordTarget : melodyTarget;
}

bool ChordFitTab::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One MIDI name among the files is enough. Just the name is looked at here; filesDropped()
    // also checks that the file exists.
    for (const auto& path : files)
        if (MidiFileImport::hasMidiFileName (path))
            return true;
    return false;
}

void ChordFitTab::setDragTarget (DragTarget target)
{
    // Sets both zones' flags in one go, so at most one of them is lit, and noTarget turns both
    // off.
    dragTarget = target;
    chordDropZone.dragOver = target == chordTarget;
    melodyDropZone.dragOver = target == melodyTarget;
    chordDropZone.repaint();
    melodyDropZone.repaint();
}

void ChordFitTab::resetDrag()
{
    setDragTarget (noTarget);
    dragActive = false;
}

void ChordFitTab::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
        return;
    // Stays false for a drag without MIDI files, which makes fileDragMove() ignore it.
    dragActive = true;
    setDragTarget (targetFor (x, y));
}

void ChordFitTab::fileDragMove (const juce::StringArray&, int x, int y)
{
    // Compares first, so moving within the same target causes no repaints.
    if (dragActive && targetFor (x, y) != dragTarget)
        setDragTarget (targetFor (x, y));
}

void ChordFitTab::fileDragExit (const juce::StringArray&)
{
    resetDrag();
}

void ChordFitTab::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Loads the first usable file and stops, even if that load fails: of notes.txt, a.mid and
    // b.mid, an existing a.mid is taken and b.mid ignored.
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (! MidiFileImport::hasMidiFileName (path) || ! file.existsAsFile())
            continue;

        // Worked out from the drop point itself, not from the target stored while dragging.
        if (targetFor (x, y) == melodyTarget)
            loadMelodyFile (file);
        else
            loadChordFile (file);
        break;
    }
    // Reached whether or not a file was loaded, so no zone stays highlighted after a drop.
    resetDrag();
}
