// What a row's children report back: the piano roll's loop and chord requests, the three detail
// buttons and the receiver chips.

#include "ui/generations/GenerationRowComponent.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/views/InputChordSegmenter.h"

namespace
{
/** The loop-region MIDI as notes at 480 ticks per quarter note, drums left out; notes without a
    note-off last to the loop end. */
std::vector<MidiAlgorithms::NoteEvent> notesForChordDetection (const juce::MidiBuffer& midi, double sampleRate,
                                                               double secondsPerBeat, double loopLength)
{
    // A quarter note is 480 ticks whatever the tempo: at 0.5 s per beat, 0.75 s becomes 720. The
    // same 480 is passed to ChordDetector and used to turn its results back, so the values must
    // change together.
    const auto toTicks = [&] (double seconds) { return (int) std::llround (seconds / secondsPerBeat * 480.0); };

    struct Started
    {
        double time = -1.0;
        int velocity = 100;
    };
    // One entry for each MIDI note number, all starting out as not sounding (time -1).
    std::array<Started, 128> started;
    std::vector<MidiAlgorithms::NoteEvent> notes;

    // Closes the pitch's open note. A duration that rounds to 0 ticks is raised to 1, and the
    // entry is freed so that the pitch can start again.
    const auto finish = [&] (int pitch, double duration)
    {
        notes.push_back ({ pitch, toTicks (started[(size_t) pitch].time), juce::jmax (1, toTicks (duration)),
                           started[(size_t) pitch].velocity, 0 });
        started[(size_t) pitch].time = -1.0;
    };

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // JUCE numbers channels from 1, so this is channel 10, the General MIDI drum channel; its
        // note numbers name drum sounds rather than pitches and would mislead the detection.
        if (message.getChannel() == 10)
            continue;

        if (! message.isNoteOnOrOff())
            continue;

        const auto time = metadata.samplePosition / sampleRate;
        const auto pitch = message.getNoteNumber();
        // The else branch also takes note-ons with velocity 0, which end a note in MIDI. It acts
        // only on a pitch that is sounding, so a stray note-off adds nothing.
        if (message.isNoteOn())
            started[(size_t) pitch] = { time, message.getVelocity() };
        else if (started[(size_t) pitch].time >= 0.0)
            finish (pitch, juce::jmax (0.0, time - started[(size_t) pitch].time));
    }

    // What still sounds here had no note-off within the loop. It is held to the loop's end, with
    // 0.01 s as the least, which is 10 ticks at 0.5 s per beat.
    for (int pitch = 0; pitch < 128; ++pitch)
        if (started[(size_t) pitch].time >= 0.0)
            finish (pitch, juce::jmax (loopLength - started[(size_t) pitch].time, 0.01));

    return notes;
}
} // namespace

juce::String GenerationRowComponent::chordLabel (int root, const juce::String& quality)
{
    return InputChordSegmenter::chordLabel (root, quality);
}

//==============================================================================
void GenerationRowComponent::loopRegionChanged()
{
    // An unbound row has no generation to store a loop on. The lookup that follows covers a bound
    // row whose generation has left the list.
    if (generation == nullptr)
        return;

    auto* stored = table.manager.findGeneration (generationId);
    if (stored == nullptr)
        return;

    const auto start = pianoRoll.getModel().getLoopStart();
    const auto end = pianoRoll.getModel().getLoopEnd();
    // The end may fall short by a millisecond: in an 8 s clip, 7.9995 still counts as the whole
    // clip and 7.99 does not.
    const auto wholeClip = start <= 0.0 && end >= pianoRoll.getModel().getLengthSeconds() - 0.001;

    stored->loopStartTime = wholeClip ? 0.0 : start;
    stored->loopEndTime = wholeClip ? 0.0 : end;
    // The thumbnail needs a real range, so for the whole clip it gets 0 to the clip's length where
    // the stored loop gets 0 to 0.
    thumbnail.loopStart = wholeClip ? 0.0 : start;
    thumbnail.loopEnd = wholeClip ? pianoRoll.getModel().getLengthSeconds() : end;
    thumbnail.repaint();

    // Comes last, so that the stored loop is already the new one when the controller acts on the
    // change.
    playback.loopChanged (rowIndex, getPlaybackClip());
}

// Works in seconds from the loop's start and shows the result in the roll's own time. Where the
// loop yields no progression the lane is emptied, so it does not keep chords that no longer match.
void GenerationRowComponent::detectChords()
{
    const auto clearLane = [this] { pianoRoll.clearChordLane(); };

    const auto midi = getLoopMidi();
    if (midi.getNumEvents() == 0)
        return clearLane();

    // The fallbacks, 120 BPM and 44100 Hz, keep the divisors above zero when the model has no
    // tempo or rate.
    const auto secondsPerBeat = pianoRoll.getModel().getTempo() > 0.0 ? 60.0 / pianoRoll.getModel().getTempo() : 0.5;
    const auto sampleRate = pianoRoll.getModel().getSampleRate() > 0.0 ? pianoRoll.getModel().getSampleRate() : 44100.0;
    const auto loopLength = juce::jmax (pianoRoll.getModel().getLoopLength(), 0.0);
    if (loopLength <= 0.0)
        return clearLane();

    const auto notes = notesForChordDetection (midi, sampleRate, secondsPerBeat, loopLength);
    // A loop with only drums or controller events passes the event count above but ends here
    // without notes.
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

    // The loop's full length rather than the last note's end: 4 s at 0.5 s per beat is 3840 ticks.
    const auto totalTicks = (int) std::llround (loopLength / secondsPerBeat * 480.0);
    std::vector<PianoRoll::ChordSegment> segments;
    for (const auto& found : MidiAlgorithms::ChordDetector::detect (notes, 480, totalTicks))
    {
        PianoRoll::ChordSegment segment;
        segment.name = chordLabel (found.root, found.quality);
        // Tick 480 at 0.5 s per beat is 0.5 s into the loop; with the loop starting at 2 s, the
        // segment starts at 2.5 s.
        segment.startTime = found.startTick * secondsPerBeat / 480.0 + pianoRoll.getModel().getLoopStart();
        segment.endTime = found.endTick * secondsPerBeat / 480.0 + pianoRoll.getModel().getLoopStart();
        segment.confidence = found.confidence;
        segment.root = found.root;
        segment.type = found.quality;
        segments.push_back (segment);
    }

    pianoRoll.showChordSegments (std::move (segments));
}

void GenerationRowComponent::duplicate()
{
    if (generation == nullptr)
        return;

    const auto* source = table.manager.findGeneration (generationId);
    if (source == nullptr)
        return;

    // Fields are copied one by one so that the copy gets its own id and the present time. The
    // stored loop and the Play Selected mark are left at their defaults.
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

    // Copied by value because the log line needs the name after the list has changed.
    const auto sourceName = source->filename;
    playback.getProcessor().addGeneration (copy);  // rebuilds the table: `source` and this row's binding may be gone
    OVLogger::getInstance()->logInfo ("Duplicated generation: " + sourceName + " -> " + copy.filename);
}

void GenerationRowComponent::regenerate()
{
    if (generation != nullptr && generation->algorithmName.isNotEmpty() && table.onRegenerate)
        table.onRegenerate (generation->algorithmName, generation->id);
}

void GenerationRowComponent::reuse()
{
    // Passes the whole MIDI, not just the loop region, along with the loop's end, which is 0 when
    // the loop spans the clip.
    if (generation != nullptr && table.onSendToInput)
        table.onSendToInput (generation->midi, generation->sampleRateHz, generation->generationTempo, generation->loopEndTime);
}

void GenerationRowComponent::routeTo (const juce::String& receiverUuid)
{
    if (generation == nullptr)
        return;

    // The generation is routed first, with the row's current loop. Then the row takes on the new
    // receiver, the table's dots are refreshed and the roll's note previews move to that
    // receiver's slot, so that previews and playback follow the same choice.
    playback.route (rowIndex, getPlaybackClip(), receiverUuid);

    targetReceiverUuid = receiverUuid;
    table.refreshReceiverDots();
    pianoRoll.setPreviewSlot (playback.previewSlotFor (receiverUuid));
}
