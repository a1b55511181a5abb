/*
 * Names the chords in a piano roll's loop region and shows them in the roll's chord lane. run() is
 * the whole path: analyse() has the loop's MIDI events paired into notes, asks the chord detector
 * whether they form a progression and, if so, turns its chords into labelled segments. Notes are
 * timed in ticks from the start of the loop buffer, segments in seconds with the loop start added.
 * Input without a progression clears the lane instead.
 */
#include "ui/views/InputChordSegmenter.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "core/engines/TimingLimits.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;
constexpr int drumChannel = 10;
constexpr int fallbackVelocity = 100;
constexpr double shortestTrailingNoteSeconds = 0.01;

struct QualitySuffix
{
    const char* quality;
    const char* suffix;
};

// The quality strings have to match the chord detector's spelling exactly, case included; one not
// listed here gets the lower-cased form in chordLabel().
constexpr std::array<QualitySuffix, 18> qualitySuffixes { {
    { "Major", "maj" },   { "Minor", "m" },      { "Dom7", "7" },     { "Maj7", "maj7" },
    { "Min7", "m7" },     { "HalfDim7", "m7b5" }, { "Dim7", "dim7" },  { "MinMaj7", "mM7" },
    { "Sus2", "sus2" },   { "Sus4", "sus4" },    { "Aug", "aug" },    { "Dim", "dim" },
    { "Add9", "add9" },   { "Min9", "m9" },      { "Maj9", "maj9" },  { "Dom9", "9" },
    { "Min11", "m11" },   { "5", "5" },
} };

double secondsPerBeat (double tempo) noexcept
{
    return 60.0 / TimingLimits::tempoOr (tempo, fallbackTempo);
}

/** Seconds as ticks at 480 per quarter note, to the nearest tick (halves to even), kept within
    what a tick count can hold. */
int toTicks (double seconds, double spb) noexcept
{
    // At 120 BPM a beat is 0.5 s, so 1 s gives 1 / 0.5 * 480 = 960 ticks.
    const auto ticks = std::nearbyint (seconds / spb * InputChordSegmenter::ticksPerQuarter);
    if (! std::isfinite (ticks))
        return 0;
    // Clamped before the cast, since converting a double outside int's range is undefined.
    return (int) std::clamp (ticks, -2.0e9, 2.0e9);
}

MidiAlgorithms::NoteEvent makeNote (int pitch, double start, double length, int velocity, double spb)
{
    MidiAlgorithms::NoteEvent note;
    note.pitch = pitch;
    note.startTick = toTicks (start, spb);
    // At least one tick, so a note that ends where it starts still has a length.
    note.durationTicks = std::max (1, toTicks (length, spb));
    note.velocity = velocity;
    note.channel = 0;
    return note;
}
} // namespace

// Notes come back in the order they ended, followed by those still sounding in rising pitch, so
// the list is not sorted by start.
std::vector<MidiAlgorithms::NoteEvent> InputChordSegmenter::collectNotes (const juce::MidiBuffer& loopMidi, double sampleRate,
                                                                          double tempo, double loopLengthSeconds)
{
    const auto rate = TimingLimits::sampleRateOr (sampleRate, fallbackSampleRate);
    const auto spb = secondsPerBeat (tempo);

    // One sounding note per note number: the channel is not part of the key.
    std::array<double, 128> startOf {};
    std::array<int, 128> velocityOf {};
    std::array<bool, 128> sounding {};

    std::vector<MidiAlgorithms::NoteEvent> notes;

    for (const auto metadata : loopMidi)
    {
        const auto message = metadata.getMessage();
        // JUCE reports a note-on with velocity 0 as a note-off, so it ends a note here; channels
        // count from 1.
        if (message.getChannel() == drumChannel || ! (message.isNoteOn() || message.isNoteOff()))
            continue;

        const auto time = metadata.samplePosition / rate;
        const auto number = message.getNoteNumber();
        if (number < 0 || number > 127)
            continue;

        if (message.isNoteOn())
        {
            startOf[(size_t) number] = time;
            velocityOf[(size_t) number] = message.getVelocity();
            sounding[(size_t) number] = true;
        }
        else if (message.isNoteOff() && sounding[(size_t) number])
        {
            // Reached only when the note-on was seen too; the release of a key pressed before the
            // buffer began is ignored.
            const auto start = startOf[(size_t) number];
            notes.push_back (makeNote (number, start, std::max (0.0, time - start), velocityOf[(size_t) number], spb));
            sounding[(size_t) number] = false;
        }
    }

    // Notes without a note-off last until the loop ends: one begun at 3.5 s in a 4 s loop gets 0.5
    // s, one begun right at the end the 0.01 s minimum.
    for (int number = 0; number < 128; ++number)
    {
        if (! sounding[(size_t) number])
            continue;

        const auto start = startOf[(size_t) number];
        const auto velocity = velocityOf[(size_t) number] > 0 ? velocityOf[(size_t) number] : fallbackVelocity;
        notes.push_back (makeNote (number, start, std::max (shortestTrailingNoteSeconds, loopLengthSeconds - start), velocity, spb));
    }

    return notes;
}

InputChordSegmenter::Result InputChordSegmenter::analyse (const juce::MidiBuffer& loopMidi, double sampleRate, double tempo,
                                                          double loopStart, double loopEnd)
{
    if (loopMidi.isEmpty())
        return {};

    const auto loopLength = std::max (0.0, loopEnd - loopStart);
    // A reversed loop has become length 0 above and ends here with the empty ones.
    if (! (loopLength > 0.0) || ! std::isfinite (loopLength) || ! std::isfinite (loopStart))
        return {};

    const auto notes = collectNotes (loopMidi, sampleRate, tempo, loopLength);
    if (notes.empty() || ! MidiAlgorithms::ChordDetector::isChordProgression (notes, ticksPerQuarter))
        return {};

    const auto spb = secondsPerBeat (tempo);
    const auto secondsPerTick = spb / ticksPerQuarter;
    const auto detected = MidiAlgorithms::ChordDetector::detect (notes, ticksPerQuarter, toTicks (loopLength, spb));

    Result result;
    result.isChordInput = true;
    result.segments.reserve (detected.size());

    for (const auto& chord : detected)
    {
        PianoRoll::ChordSegment segment;
        segment.name = chordLabel (chord.root, chord.quality);
        // At 120 BPM with the loop starting at 4 s, tick 960 becomes 960 * 0.5 / 480 + 4 = 5 s.
        segment.startTime = chord.startTick * secondsPerTick + loopStart;
        segment.endTime = chord.endTick * secondsPerTick + loopStart;
        segment.confidence = chord.confidence;
        segment.root = chord.root;
        segment.type = chord.quality;
        result.segments.push_back (std::move (segment));
    }

    return result;
}

juce::String InputChordSegmenter::chordLabel (int root, const juce::String& quality)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Wraps roots outside 0 to 11; % alone would leave a negative index for negative ones. -1
    // becomes 11 (B), 14 becomes 2 (D).
    const juce::String rootName = names[((root % 12) + 12) % 12];

    for (const auto& entry : qualitySuffixes)
        if (quality == entry.quality)
            return rootName + entry.suffix;

    // An unlisted quality still gets a label: "Dom13" on C would read "Cdom13".
    return rootName + quality.toLowerCase();
}

juce::String InputChordSegmenter::describe (const std::vector<PianoRoll::ChordSegment>& segments)
{
    juce::StringArray parts;
    for (const auto& segment : segments)
        parts.add (segment.name + "[" + juce::String (segment.startTime, 1) + "-" + juce::String (segment.endTime, 1) + "s]");

    return "Chord segmentation: " + parts.joinIntoString (" ");
}

InputChordSegmenter::Result InputChordSegmenter::run (PianoRoll& roll, double recordingTempo)
{
    const auto& model = roll.getModel();
    auto result = analyse (roll.getLoopRegionMidiData(), model.getSampleRate(), recordingTempo, model.getLoopStart(), model.getLoopEnd());

    if (! result.isChordInput)
    {
        // Takes down segments an earlier run may have shown, which don't belong to the present
        // input.
        clearLane (roll);
        return result;
    }

    roll.showChordSegments (result.segments);

    OVLogger::getInstance()->logDebug (describe (result.segments));
    return result;
}

void InputChordSegmenter::clearLane (PianoRoll& roll)
{
    roll.clearChordLane();
}
