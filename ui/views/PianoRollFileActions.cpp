/*
 * Brings MIDI files into a piano roll and sends its loop out as one. Dropped and browsed files
 * take the same route: the first file that can be read and is short enough replaces the roll's
 * clip, and a refusal is reported only if none loads. Dragging out writes the loop to a file first
 * and then starts the system drag. The drag-over flag and file name are set on entering, cleared
 * on leaving or dropping, and feed the drop highlight.
 */
#include "ui/views/PianoRollFileActions.h"

#include "ui/views/PianoRoll.h"

#include "settings/OVLogger.h"
#include "ui/views/ClipLengthLimit.h"
#include "ui/views/LoopMidiExport.h"
#include "ui/views/MidiFileChooser.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/ProcessorPlayback.h"

namespace
{
// Stands in for the host's tempo when the roll has no processor.
constexpr double fallbackTempo = 120.0;

// Asynchronous, so the drop handler returns at once instead of waiting for the user to close the
// box.
void showRefusal (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

/** The file's last event rounded up to whole four-beat bars, in seconds at `tempo`. */
double wholeBarsLength (const MidiFileImport::Result& result, double tempo)
{
    // A failed read counts as zero length, so its ticks are never used.
    return result.ok ? ClipLengthLimit::wholeBarsSeconds (result.lastEventTick, result.ticksPerQuarterNote, tempo) : 0.0;
}

void dragFileOut (juce::Component& source, const juce::File& file)
{
    // The true argument lets the receiving application move the file instead of copying it.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, &source);
}
} // namespace

PianoRollFileActions::PianoRollFileActions (PianoRoll& owner) : roll (owner)
{
    // Both actions are replaceable callbacks with working defaults; callers test them, so an empty
    // one just turns that step off. The drag callback captures this object and must not outlive
    // it.
    onFileRefused = showRefusal;
    startExternalFileDrag = [this] (const juce::File& file) { dragFileOut (roll, file); };
}

bool PianoRollFileActions::isInterestedInFileDrag (const juce::StringArray& files) const
{
    for (const auto& name : files)
        if (MidiFileImport::hasMidiFileName (name))
            return true;
    return false;
}

void PianoRollFileActions::fileDragEnter (const juce::StringArray& files)
{
    for (const auto& name : files)
    {
        if (! MidiFileImport::hasMidiFileName (name))
            continue;

        fileDragOver = true;
        // Cuts at both kinds of separator, so "C:\songs\a.mid" and "/songs/a.mid" both give
        // "a.mid"; a name without separators is kept whole.
        draggedFileName = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        roll.repaint();
        return;
    }
}

void PianoRollFileActions::fileDragExit()
{
    // Leaving without a MIDI file over the roll changes nothing, so no repaint is needed.
    if (! fileDragOver)
        return;

    fileDragOver = false;
    draggedFileName.clear();
    roll.repaint();
}

void PianoRollFileActions::filesDropped (const juce::StringArray& files)
{
    loadFirstReadableMidiFile (files);

    // Cleared whether or not a file was loaded, otherwise the highlight would stay after a
    // refusal.
    fileDragOver = false;
    draggedFileName.clear();
    roll.repaint();
    roll.getNoteArea().repaint();
}

// Tries the files in order and stops at the first that loads. With a broken a.mid before a good
// b.mid, b.mid is loaded, a.mid is only logged and the user sees no message.
bool PianoRollFileActions::loadFirstReadableMidiFile (const juce::StringArray& files)
{
    const auto* processor = roll.getProcessor();
    const auto fileTempo = processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
    const auto processorRate = processor != nullptr ? ProcessorPlayback::sampleRate (*processor) : 0.0;
    // A processor that has no sample rate yet reports zero or less, and the model's current rate
    // is used.
    const auto fileRate = processorRate > 0.0 ? processorRate : roll.getModel().getSampleRate();

    juce::String firstRefusedName, firstProblem;

    for (const auto& name : files)
    {
        // The path check comes before the File is built, because juce::File expects an absolute
        // path.
        if (! MidiFileImport::hasMidiFileName (name) || ! juce::File::isAbsolutePath (name))
            continue;

        const juce::File file (name);
        if (file.isDirectory())
            continue;

        auto result = MidiFileImport::read (file, fileTempo, fileRate);
        const auto length = wholeBarsLength (result, fileTempo);
        if (result.ok && ClipLengthLimit::exceeds (length, fileTempo))
        {
            // An overlong clip is turned into a failed read, so it is logged and reported in the
            // same way as an unreadable file.
            result.ok = false;
            result.problem = ClipLengthLimit::tooLongProblem (fileTempo);
        }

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

        loadMidiFile (file, result.midi, fileTempo, fileRate, length);
        return true;
    }

    if (firstProblem.isNotEmpty())
        refuseFile (firstRefusedName, firstProblem);
    return false;
}

void PianoRollFileActions::loadMidiFile (const juce::File& file, const juce::MidiBuffer& midi, double fileTempo, double fileRate,
                                         double length)
{
    OVLogger::getInstance()->logDebug ("PianoRoll: Loaded " + file.getFileName() + " (" + juce::String (midi.getNumEvents()) + " events, "
                                       + juce::String (length, 2) + "s)");
    roll.setMidiData (midi, fileRate, length, fileTempo);

    // Called after setMidiData because it passes on the roll's own MIDI, not the buffer read from
    // the file.
    if (onMidiFileLoaded)
        onMidiFileLoaded (roll.getModel().getMidi(), file.getFileNameWithoutExtension());
}

void PianoRollFileActions::refuseFile (const juce::String& fileName, const juce::String& problem)
{
    if (onFileRefused)
        onFileRefused ("Cannot Load MIDI File", "\"" + fileName + "\" was not loaded. " + problem);
}

void PianoRollFileActions::browseForMidiFile()
{
    // The chooser answers later, when the roll may be gone; the safe pointer is null by then, and
    // the existence test also stops a cancelled choice.
    MidiFileChooser::launch ("Select MIDI File", MidiFileChooser::lastImportFolder(),
                             [safeRoll = juce::Component::SafePointer<PianoRoll> (&roll)] (const juce::File& file)
                             {
                                 if (safeRoll == nullptr || ! file.existsAsFile())
                                     return;

                                 MidiFileChooser::rememberImportFolderOf (file);
                                 safeRoll->filesDropped ({ file.getFullPathName() }, 0, 0);
                             });
}

// Returns an empty File when the loop holds no events; the existence test in startLoopDragOut then
// keeps the drag from starting.
juce::File PianoRollFileActions::writeLoopFileForDrag() const
{
    const auto& model = roll.getModel();
    const auto loop = model.getLoopRegionMidiData();
    if (loop.isEmpty())
        return {};

    return LoopMidiExport::writeFreshFile (loop, model.getSampleRate(), model.getTempo());
}

void PianoRollFileActions::startLoopDragOut()
{
    const auto file = writeLoopFileForDrag();
    if (file.existsAsFile() && startExternalFileDrag)
        startExternalFileDrag (file);
}

void PianoRollFileActions::paintDropHighlight (juce::Graphics& g) const
{
    const auto bounds = roll.getLocalBounds();
    g.fillAll (juce::Colour (0x33ff8c00));

    g.setColour (juce::Colour (0xffff8c00));
    g.setFont (juce::Font (18.0f));
    g.drawText ("Drop MIDI file: " + draggedFileName, bounds, juce::Justification::centred, true);

    // Inset by 4 pixels on each side, so 200 by 100 gives a frame of 192 by 92.
    const auto frame =
        juce::Rectangle<float> (4.0f, 4.0f, (float) juce::jmax (0, bounds.getWidth() - 8), (float) juce::jmax (0, bounds.getHeight() - 8));
    juce::Path outline;
    outline.addRectangle (frame);
    juce::Path dashed;
    const float dashes[] = { 10.0f, 5.0f };
    // Dashes of 10 pixels with gaps of 5. The result is already the outline of the dashes, which
    // is why it is filled and not stroked.
    juce::PathStrokeType (2.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}
