/*
 * Carries out what a generation row's controls ask for. Storing the loop, marking for play,
 * duplicating and favouring look the generation up by id in the table's manager and do nothing
 * once it is gone, while regenerating, sending to the input and dragging forward the given
 * generation to a table handler if one is set. Removal goes through the playback controller before
 * it touches the list. Chord detection stands apart: it turns the roll's loop into notes in ticks,
 * has ChordDetector judge and split them, and writes the chords back to the lane in seconds.
 */
#include "ui/generations/GenerationRowActions.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/generations/GenerationPlaybackController.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/views/InputChordSegmenter.h"

namespace
{
/** The loop-region MIDI as notes at 480 ticks per quarter note, drums left out; notes without a
    note-off last to the loop end. */
std::vector<MidiAlgorithms::NoteEvent> notesForChordDetection (const juce::MidiBuffer& midi, double sampleRate, double secondsPerBeat,
                                                               double loopLength)
{
    // Rounds to the nearest tick: at 0.5 s per beat, 0.25 s gives 0.25 / 0.5 * 480 = 240. The
    // division needs a secondsPerBeat above zero, which detectChords provides.
    const auto toTicks = [&] (double seconds) { return (int) std::llround (seconds / secondsPerBeat * 480.0); };

    // The note now sounding on one pitch. A negative time means there is none, so a note-off
    // without a start is ignored.
    struct Started
    {
        double time = -1.0;
        int velocity = 100;
    };
    std::array<Started, 128> started;
    std::vector<MidiAlgorithms::NoteEvent> notes;

    // The start is read before it is reset, and the reset keeps the sweep after the loop from
    // adding the same note again. Notes are therefore listed in the order they end, each at least
    // one tick long.
    const auto finish = [&] (int pitch, double duration)
    {
        notes.push_back (
            { pitch, toTicks (started[(size_t) pitch].time), juce::jmax (1, toTicks (duration)), started[(size_t) pitch].velocity, 0 });
        started[(size_t) pitch].time = -1.0;
    };

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.getChannel() == 10)
            continue;

        if (! message.isNoteOnOrOff())
            continue;

        const auto time = metadata.samplePosition / sampleRate;
        const auto pitch = message.getNoteNumber();
        // JUCE does not count a note-on with velocity 0 as a note-on here, so it ends the note
        // like a note-off. A repeated note-on replaces the start, and one note comes out, from the
        // later start.
        if (message.isNoteOn())
            started[(size_t) pitch] = { time, message.getVelocity() };
        else if (started[(size_t) pitch].time >= 0.0)
            finish (pitch, juce::jmax (0.0, time - started[(size_t) pitch].time));
    }

    // A note begun at 3 s in a 4 s loop gets 1 s; one that begins at the very end still gets 0.01
    // s.
    for (int pitch = 0; pitch < 128; ++pitch)
        if (started[(size_t) pitch].time >= 0.0)
            finish (pitch, juce::jmax (loopLength - started[(size_t) pitch].time, 0.01));

    return notes;
}

juce::String firstEight (const juce::String& id)
{
    return id.substring (0, 8);
}
} // namespace

// Both references are kept, so the table and the controller must outlive this object.
GenerationRowActions::GenerationRowActions (GenerationsTable& owner, GenerationPlaybackController& controller)
    : table (owner),
      playback (controller)
{
}

bool GenerationRowActions::storeLoop (const juce::String& generationId, const PianoRollModel& roll)
{
    auto* stored = table.manager.findGeneration (generationId);
    if (stored == nullptr)
        return false;

    // A loop over the whole clip is stored as 0 to 0, the form for no loop. In an 8 s clip, 2 to 4
    // is stored as it stands, but 0 to 7.9995 becomes 0 to 0.
    const auto wholeClip = loopSpansClip (roll);
    stored->loopStartTime = wholeClip ? 0.0 : roll.getLoopStart();
    stored->loopEndTime = wholeClip ? 0.0 : roll.getLoopEnd();
    return true;
}

bool GenerationRowActions::loopSpansClip (const PianoRollModel& roll)
{
    return roll.getLoopStart() <= 0.0 && roll.getLoopEnd() >= roll.getLengthSeconds() - 0.001;
}

// The empty optional keeps "gone" apart from "switched off", which a plain bool could not.
std::optional<bool> GenerationRowActions::toggleSelected (const juce::String& generationId)
{
    auto* stored = table.manager.findGeneration (generationId);
    if (stored == nullptr)
        return std::nullopt;

    stored->isSelectedForPlay = ! stored->isSelectedForPlay;
    OVLogger::getInstance()->logInfo ("Generation " + firstEight (generationId)
                                      + " play selection: " + (stored->isSelectedForPlay ? "ON" : "OFF"));
    return stored->isSelectedForPlay;
}

void GenerationRowActions::duplicate (const juce::String& generationId)
{
    const auto* source = table.manager.findGeneration (generationId);
    if (source == nullptr)
        return;

    // The loop and the Play Selected mark are not carried over, so the copy starts with a new
    // Generation's defaults for them. The name "riff.mid" becomes "riff_copy.mid"; a name without
    // ".mid" stays unchanged.
    Generation copy;
    copy.id = Generation::makeId();
    copy.filename = source->filename.replace (".mid", "_copy.mid");
    copy.midi = source->midi;
    copy.transformationType = source->transformationType;
    copy.algorithmName = source->algorithmName;
    copy.parameters = source->parameters;
    copy.timestamp = juce::Time::currentTimeMillis();
    copy.generationTempo = source->generationTempo;
    copy.sampleRateHz = source->sampleRateHz;
    copy.targetReceiverUuid = source->targetReceiverUuid;

    const auto sourceName = source->filename;
    playback.getProcessor().addGeneration (copy); // rebuilds the table: `source` may be gone
    OVLogger::getInstance()->logInfo ("Duplicated generation: " + sourceName + " -> " + copy.filename);
}

void GenerationRowActions::regenerate (const Generation& generation)
{
    // Without an algorithm name there is nothing to run again. The handler is tested too, since
    // calling an empty std::function throws.
    if (generation.algorithmName.isNotEmpty() && table.onRegenerate)
        table.onRegenerate (generation.algorithmName, generation.id);
}

void GenerationRowActions::sendToInput (const Generation& generation)
{
    if (table.onSendToInput)
        table.onSendToInput (generation.midi, generation.sampleRateHz, generation.generationTempo, generation.loopEndTime);
}

void GenerationRowActions::remove (int rowIndex, const juce::String& generationId)
{
    const auto id = generationId; // the removal unbinds the row that holds `generationId`
    // Playback stops first, while the row index and the generation still belong together.
    playback.generationDeleting (rowIndex, id);
    table.manager.removeGenerationsUndoable (juce::StringArray (id));
}

void GenerationRowActions::toggleFavourite (const juce::String& generationId)
{
    if (table.manager.findGeneration (generationId) != nullptr)
        table.manager.toggleFavorite (generationId);
}

void GenerationRowActions::drag (const Generation& generation, const juce::MidiBuffer& loopMidi)
{
    if (table.onRowMidiDrag)
        table.onRowMidiDrag (generation, loopMidi);
}

void GenerationRowActions::detectChords (PianoRoll& roll)
{
    // Each early exit clears the lane, so chords of an earlier loop do not stay on show.
    const auto clearLane = [&roll] { roll.clearChordLane(); };
    const auto& model = roll.getModel();

    const auto midi = roll.getLoopRegionMidiData();
    if (midi.getNumEvents() == 0)
        return clearLane();

    // A missing tempo counts as 120 BPM (0.5 s per beat) and a missing sample rate as 44100, so
    // the conversions never divide by zero.
    const auto secondsPerBeat = model.getTempo() > 0.0 ? 60.0 / model.getTempo() : 0.5;
    const auto sampleRate = model.getSampleRate() > 0.0 ? model.getSampleRate() : 44100.0;
    const auto loopLength = juce::jmax (model.getLoopLength(), 0.0);
    if (loopLength <= 0.0)
        return clearLane();

    const auto notes = notesForChordDetection (midi, sampleRate, secondsPerBeat, loopLength);
    if (notes.empty())
    {
        OVLogger::getInstance()->logDebug ("detectChordSegments: no events");
        return clearLane();
    }

    if (! MidiAlgorithms::ChordDetector::isChordProgression (notes, 480))
    {
        OVLogger::getInstance()->logDebug ("detectChordSegments: not a chord progression (" + juce::String ((int) notes.size())
                                           + " events)");
        return clearLane();
    }

    const auto totalTicks = (int) std::llround (loopLength / secondsPerBeat * 480.0);
    std::vector<PianoRoll::ChordSegment> segments;
    for (const auto& found : MidiAlgorithms::ChordDetector::detect (notes, 480, totalTicks))
    {
        PianoRoll::ChordSegment segment;
        segment.name = InputChordSegmenter::chordLabel (found.root, found.quality);
        // Detected ticks count from the loop's start, so that start is added back. At 0.5 s per
        // beat, tick 960 is 1 s; with a loop from 4 s the chord begins at 5 s on the roll.
        segment.startTime = found.startTick * secondsPerBeat / 480.0 + model.getLoopStart();
        segment.endTime = found.endTick * secondsPerBeat / 480.0 + model.getLoopStart();
        segment.confidence = found.confidence;
        segment.root = found.root;
        segment.type = found.quality;
        segments.push_back (segment);
    }

    roll.showChordSegments (std::move (segments));
}
