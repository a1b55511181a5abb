/*
 * Turns file paths into clip content, and clip content into a file. A drop and the chooser both
 * end in filesDropped; loadFirstReadableMidiFile then tries the paths in order until one can be
 * read. That one goes through loadMidiFile into setMidiData and on to the loaded handler, while a
 * list with no usable file ends in refuseFile with the first problem met. The drag callbacks share
 * fileDragOver and draggedFileName, which describe the drag in progress.
 */
#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/views/LoopMidiExport.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/ProcessorPlayback.h"

#include <cmath>

// The roll's files: a MIDI file dropped or chosen replaces the clip, the loop region leaves
// as a fresh MIDI file dragged to the host.

namespace
{
// Stands in for the host's tempo when the roll has no processor. It must stay above zero, because
// the bar arithmetic divides by it.
constexpr double fallbackTempo = 120.0;
} // namespace

// One MIDI name is enough to accept a mixed drop; the load skips the others. Only names are looked
// at here, so an accepted file can still be refused later.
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

        fileDragOver = true;
        // Cuts at both separators, since a string without the one searched for comes back whole:
        // "C:\Music\riff.mid" passes the first cut unchanged and becomes "riff.mid" in the second.
        draggedFileName = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        repaint();
        return;
    }
}

void PianoRoll::fileDragExit (const juce::StringArray&)
{
    if (! fileDragOver)
        return;

    fileDragOver = false;
    draggedFileName.clear();
    repaint();
}

void PianoRoll::filesDropped (const juce::StringArray& files, int, int)
{
    loadFirstReadableMidiFile (files);

    // Cleared whatever the load returned, so the highlight ends with the drop even when the file
    // was refused.
    fileDragOver = false;
    draggedFileName.clear();
    repaint();
    content.repaint();
}

bool PianoRoll::loadFirstReadableMidiFile (const juce::StringArray& files)
{
    const auto fileTempo = processor != nullptr ? ProcessorPlayback::hostTempo (*processor) : fallbackTempo;
    const auto processorRate = processor != nullptr ? ProcessorPlayback::sampleRate (*processor) : 0.0;
    // A processor rate of zero counts as unknown, and the model's own rate is used instead.
    const auto fileRate = processorRate > 0.0 ? processorRate : model.getSampleRate();

    // Only the first refusal is kept, so several bad files give one message, and none at all if a
    // later file loads.
    juce::String firstRefusedName, firstProblem;

    for (const auto& name : files)
    {
        // juce::File expects an absolute path, so other strings are dropped before one is
        // constructed.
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
        // With 960 ticks per quarter, a last event at tick 4800 is 5 quarters, or 2.5 s at 120
        // BPM; divided by the 2 s bar that is 1.25, so 2 bars and 4 s. The small subtraction stops
        // rounding noise from adding a bar to a file that ends exactly on a bar line.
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

    // Runs after setMidiData, so the handler receives the buffer the model now holds and not the
    // one read from the file.
    if (onMidiFileLoaded)
        onMidiFileLoaded (model.getMidi(), file.getFileNameWithoutExtension());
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
    // The roll may be deleted while the dialog is open, hence the SafePointer. Cancelling yields
    // no existing file, so the callback returns before the remembered folder is changed.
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

    return LoopMidiExport::writeFreshFile (loop, model.getSampleRate(), model.getTempo());
}

void PianoRoll::startLoopDragOut()
{
    const auto file = writeLoopFileForDrag();
    if (file.existsAsFile() && startExternalFileDrag)
        startExternalFileDrag (file);
}
