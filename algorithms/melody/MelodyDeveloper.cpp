/*
 * Develops a phrase with one technique, chosen by the intensity label and a single draw. The
 * techniques share a small bundle holding the scale, root, strength, rhythm flag and the caller's
 * generator; each reads the source notes unchanged and builds a new list of the same size. Pitches
 * return to the scale through snapping or scale steps. An empty phrase has to be turned away
 * before a technique runs, since several read a first, middle or drawn note without checking.
 */
#include "algorithms/melody/MelodyDeveloper.h"

#include "algorithms/melody/MelodicAnswerGenerator.h"
#include "algorithms/melody/MelodyPatternAnalyzer.h"
#include "algorithms/melody/PitchFolding.h"

#include <algorithm>

using MidiAlgorithms::NoteEvent;
using Notes = std::vector<NoteEvent>;

namespace
{
/** What every technique reads besides the notes. */
struct Development
{
    // A reference, like the generator below: the bundle must not outlive either. It is filled by
    // position, so the order of the fields matters.
    const std::vector<int>& scale;
    int root = 0;
    double strength = 0.0; ///< intensity / 100
    bool preserveRhythm = true;
    MidiAlgorithms::RandomGenerator& random;

    int snap (int pitch) const { return MelodyPatternAnalyzer::snapToScale (pitch, scale, root); }
    double draw() { return random.next(); }
    // The cast drops the fraction toward zero, so a range of 24 gives offsets from -12 to 11 for
    // draws from 0 up to 1.
    int jitter (double range) { return (int) ((draw() - 0.5) * range); }
};

Notes degreeSteps (const Notes& notes, Development& d)
{
    // At strength 0.5 a note moves with chance 0.6, by 1 or 2 degrees, and the start and velocity
    // ranges are 48 and 27.
    const auto chance = 0.6 * d.strength + 0.3;
    const auto maxSteps = (int) (2.0 * d.strength) + 1;
    const auto startRange = (int) (48.0 * d.strength + 24.0);
    const auto velocityRange = (int) (25.0 * d.strength + 15.0);
    Notes developed;

    for (auto note : notes)
    {
        // This draw is spent on every note, while the size and direction draws follow only for a
        // note that moves.
        if (d.draw() < chance)
        {
            const auto k = (int) (d.draw() * maxSteps);
            const auto steps = d.draw() > 0.5 ? k + 1 : -(k + 1);
            // A step past the top or bottom of the MIDI range comes back an octave in, instead
            // of being lost when the file is written.
            note.pitch = PitchFolding::intoMidiRange (MelodicAnswerGenerator::stepInScale (note.pitch, steps, d.scale, d.root));
        }

        if (! d.preserveRhythm)
        {
            note.startTick = juce::jmax (0, note.startTick + d.jitter (startRange));
            note.durationTicks = juce::jlimit (24, 192, (int) ((d.draw() * 0.6 + 0.7) * note.durationTicks));
            note.velocity = juce::jlimit (40, 127, note.velocity + d.jitter (velocityRange));
        }

        developed.push_back (note);
    }

    return developed;
}

// With the rhythm preserved, velocity stays too and no draw is spent. Lengths have a floor of 12
// ticks but no ceiling here.
void moderateJitter (NoteEvent& note, Development& d)
{
    if (d.preserveRhythm)
        return;

    note.velocity = juce::jlimit (1, 127, note.velocity + d.jitter (15.0));
    note.startTick = juce::jmax (0, note.startTick + d.jitter (24.0));
    note.durationTicks = juce::jmax (12, note.durationTicks + d.jitter (24.0));
}

/** Every note with its pitch replaced by `pitchOf (index, note)`, then the moderate jitter. */
template <typename PitchOf> Notes repitched (const Notes& notes, Development& d, PitchOf pitchOf)
{
    Notes developed;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto note = notes[i];
        // `pitchOf` gets the source note, not the copy being changed, so a technique may look up
        // other notes of the phrase by index.
        note.pitch = pitchOf (i, notes[i]);
        moderateJitter (note, d);
        developed.push_back (note);
    }

    return developed;
}

// Mirrors the phrase around one of its own notes. With an axis of 60, pitch 67 becomes 120 - 67 =
// 53 before snapping. The index limits hold only for a phrase that is not empty.
Notes inversion (const Notes& notes, Development& d)
{
    const auto axis = (size_t) juce::jlimit (0, (int) notes.size() - 1, (int) (notes.size() * d.draw()));
    const auto axisTimesTwo = 2 * notes[axis].pitch;
    return repitched (notes, d, [&] (size_t, const NoteEvent& note) { return d.snap (axisTimesTwo - note.pitch); });
}

Notes transposition (const Notes& notes, Development& d)
{
    const auto range = (int) (6.0 * d.strength + 4.0);
    // Subtracting half the range centres the shift: at strength 0.5 the range is 7 and the shift
    // runs from -3 to 3. It can be 0, which leaves only the snapping.
    const auto shift = (int) (range * d.draw()) - range / 2;
    return repitched (notes, d, [&] (size_t, const NoteEvent& note) { return d.snap (note.pitch + shift); });
}

// Only the pitches run backwards. Start, length and velocity stay with position i, subject to the
// jitter, so the phrase keeps its rhythm.
Notes retrograde (const Notes& notes, Development& d)
{
    return repitched (notes, d, [&] (size_t i, const NoteEvent&) { return d.snap (notes[notes.size() - 1 - i].pitch); });
}

Notes fragmentRecombination (const Notes& notes, Development& d)
{
    const auto n = (int) notes.size();
    const auto a = d.draw(), b = d.draw(), c = d.draw();
    // The divisor lies between 1.5 and 7, so a fragment is at most two thirds of the phrase. With
    // 16 notes and all three draws at 0.5 it is 16 / 3.75, cut to 4. The minimum of 1 keeps the
    // modulo below valid for very short phrases.
    const auto fragment = juce::jmax (1, (int) (n / (1.5 * a + 1.5 + (2.0 * b + 2.0) * c)));
    const auto pitchRange = (int) (8.0 * d.strength + 4.0);
    Notes developed;

    for (int k = 0; k < n; ++k)
    {
        // Drawn anew for each output note, so neighbours may come from different places. With 16
        // notes and a fragment of 4 the offset reaches 12, and 3 + 12 is the last index.
        const auto offset = (int) (d.draw() * (n - fragment + 1));
        const auto& picked = notes[(size_t) juce::jmin (n - 1, k % fragment + offset)];
        auto note = picked;
        note.pitch = d.snap (picked.pitch + d.jitter (pitchRange));
        note.velocity = juce::jlimit (1, 127, picked.velocity + d.jitter (20.0));

        // Restores the timing of position k. Otherwise the picked note brings its own start, and
        // several output notes can share one onset.
        if (d.preserveRhythm)
        {
            note.startTick = notes[(size_t) k].startTick;
            note.durationTicks = notes[(size_t) k].durationTicks;
        }

        developed.push_back (note);
    }

    return developed;
}

Notes sequence (const Notes& notes, Development& d)
{
    const auto n = notes.size();
    // Ten notes give a motif of 4; two or three notes give 1. A single note would give 0, and the
    // correction below prevents a modulo by zero.
    auto motif = juce::jmin (n / 2, (size_t) 4);
    if (motif < 2)
        motif = 1;

    Notes developed;

    for (size_t i = 0; i < n; ++i)
    {
        const auto& motifNote = notes[i % motif];
        const auto repetition = (int) (i / motif);
        auto note = notes[i];
        // The sign is drawn per note, not per repetition. Index 9 with a motif of 4 takes motif
        // note 1 in repetition 2, so it moves 4 semitones up or down; repetition 0 is only
        // snapped.
        note.pitch = d.snap (motifNote.pitch + (d.draw() > 0.5 ? 2 : -2) * repetition);
        note.velocity = juce::jlimit (1, 127, motifNote.velocity + d.jitter (15.0));
        developed.push_back (note);
    }

    return developed;
}

Notes registerWalk (const Notes& notes, Development& d)
{
    const auto a = d.draw(), b = d.draw();
    const auto width = (int) (d.strength * (4.0 * b + 5.0) + 3.0 * a + 2.0);
    auto walk = notes.front().pitch;
    Notes developed;

    for (auto note : notes)
    {
        // Each step starts from the previous folded pitch, so the line wanders instead of circling
        // the source. Folding by octaves keeps the pitch class and with it the scale, and 48..84
        // is wider than an octave, so the two loops cannot undo each other.
        walk = d.snap (walk + d.jitter (width));

        while (walk < 48)
            walk += 12;
        while (walk > 84)
            walk -= 12;

        note.pitch = walk;
        note.velocity = juce::jlimit (1, 127, note.velocity + d.jitter (20.0));
        developed.push_back (note);
    }

    return developed;
}

Notes intervalScaling (const Notes& notes, Development& d)
{
    const auto pivot = notes[notes.size() / 2].pitch;
    const auto factor = d.draw() * 1.5 + 0.5;
    Notes developed;

    for (auto note : notes)
    {
        // Intervals from the middle note shrink to half or grow to double. With a pivot of 60 and
        // a factor of 1.5, pitch 67 gives 60 + 10 = 70, the fraction being dropped toward the
        // pivot.
        note.pitch = d.snap (pivot + (int) ((note.pitch - pivot) * factor));
        note.velocity = juce::jlimit (1, 127, note.velocity + d.jitter (15.0));
        developed.push_back (note);
    }

    return developed;
}
} // namespace

Notes MelodyDeveloper::developMelody (const Notes& notes, const MelodyAnalysisTypes::AnalysisResult& analysis,
                                      MidiAlgorithms::RandomGenerator& random, const juce::String& intensityLabel, bool preserveRhythm,
                                      double intensity)
{
    Development d { MelodyPatternAnalyzer::scaleIntervals (analysis.scaleName), analysis.keyRoot, intensity / 100.0, preserveRhythm,
                    random };
    // Drawn before the empty check and before the label is read, so an empty or "subtle" phrase
    // spends it too. Moving it would shift every later draw from the shared generator.
    const auto r = d.draw();

    if (notes.empty())
        return {};

    if (intensityLabel == "subtle")
        return degreeSteps (notes, d);

    if (intensityLabel == "moderate")
    {
        if (r < 0.33)
            return inversion (notes, d);
        if (r < 0.66)
            return transposition (notes, d);
        return retrograde (notes, d);
    }

    if (r < 0.25)
        return fragmentRecombination (notes, d);
    if (r < 0.5)
        return sequence (notes, d);
    if (r < 0.75)
        return registerWalk (notes, d);
    return intervalScaling (notes, d);
}
