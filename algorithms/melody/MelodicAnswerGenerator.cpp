/*
 * Answers a phrase by stepping, transposing or mirroring its pitches, with one early draw picking
 * the form for the whole phrase. Each form computes a target pitch per note and hands it to a
 * shared closing step, which limits it to the MIDI range, loosens the rhythm if allowed and
 * appends the note. The caller's generator advances throughout, so the number and order of draws
 * shape the result.
 */
#include "algorithms/melody/MelodicAnswerGenerator.h"

#include "algorithms/melody/MelodyPatternAnalyzer.h"

#include <cstdlib>

using MidiAlgorithms::NoteEvent;

namespace
{
// Rounds down rather than toward zero, so a pitch below 0 lands in the right octave: -1 by 12
// gives -1, not 0.
int floorDiv (int value, int divisor) noexcept
{
    const auto quotient = value / divisor;
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

int floorMod (int value, int divisor) noexcept
{
    return value - divisor * floorDiv (value, divisor);
}

int nearestDegree (int relative, const std::vector<int>& scale)
{
    for (size_t i = 0; i < scale.size(); ++i)
        if (scale[i] == relative)
            return (int) i;

    int best = 0;
    int bestDistance = 13;

    for (size_t i = 0; i < scale.size(); ++i)
    {
        const auto d = std::abs (relative - scale[i]);
        // The distance runs round the octave: 11 is 1 away from 0, not 11. With both values in
        // 0..11 it is at most 6, so the first entry beats the starting 13.
        const auto distance = juce::jmin (d, 12 - d);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }

    return best;
}

/** Onset, length and velocity loosened as an answer phrase plays them. */
void jitterRhythm (NoteEvent& note, MidiAlgorithms::RandomGenerator& random)
{
    note.startTick = juce::jmax (0, note.startTick + (int) ((random.next() - 0.5) * 96.0));
    note.durationTicks = juce::jlimit (24, 192, (int) ((random.next() * 1.5 + 0.5) * note.durationTicks));
    note.velocity = juce::jlimit (30, 127, note.velocity + (int) ((random.next() - 0.5) * 40.0));
}
} // namespace

// Expects `root` in 0..11. With the scale 0 2 4 5 7 9 11 on root 0, pitch 71 and one step: degree
// 6 wraps to degree 0, pitch class 0 is below 11, so the octave goes from 5 to 6 and the result is
// 72.
int MelodicAnswerGenerator::stepInScale (int pitch, int steps, const std::vector<int>& scale, int root)
{
    if (scale.empty())
        return pitch;

    // Whole octaves of degrees move by octaves; the rest moves within one, so the octave is
    // corrected at most once below.
    const auto size = (int) scale.size();
    // Division toward zero leaves the remainder with the sign of `steps`: -8 in a seven-tone scale
    // is one octave down and one step down.
    const auto octaves = steps / size;
    const auto remainingSteps = steps - octaves * size;

    const auto pitchClass = floorMod (pitch, 12);
    auto octave = floorDiv (pitch, 12);
    const auto relative = (pitchClass - root + 12) % 12;
    const auto degree = nearestDegree (relative, scale);
    const auto newDegree = floorMod (degree + remainingSteps, size);
    const auto newPitchClass = (scale[(size_t) newDegree] + root) % 12;

    if (remainingSteps > 0 && newPitchClass < pitchClass)
        ++octave;
    else if (remainingSteps < 0 && newPitchClass > pitchClass)
        --octave;

    return (octave + octaves) * 12 + newPitchClass;
}

std::vector<NoteEvent> MelodicAnswerGenerator::generateMelodicAnswer (const std::vector<NoteEvent>& notes,
                                                                      const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                      MidiAlgorithms::RandomGenerator& random, bool preserveRhythm,
                                                                      double intensity)
{
    const auto& scale = MelodyPatternAnalyzer::scaleIntervals (analysis.scaleName);
    const auto root = analysis.keyRoot;
    const auto strength = intensity / 100.0;
    const auto form = random.next();

    std::vector<NoteEvent> answer;
    answer.reserve (notes.size());

    const auto finish = [&] (NoteEvent note, int pitch)
    {
        // stepInScale may leave 0..127, so the limit belongs here; a limited pitch can fall off
        // the scale.
        note.pitch = juce::jlimit (0, 127, pitch);

        if (! preserveRhythm)
            jitterRhythm (note, random);

        answer.push_back (note);
    };

    if (form < 0.33)
    {
        // At full strength, draws from 0 up to 1 give 1 to 5 steps; at strength 0, 1 or 2. The
        // amount is drawn once, so all notes move alike.
        const auto k = (int) (random.next() * (3.0 * strength + 2.0));
        const auto steps = analysis.contour != MelodyAnalysisTypes::rising ? k + 1 : -(k + 1);

        for (const auto& note : notes)
            finish (note, stepInScale (note.pitch, steps, scale, root));
    }
    else if (form < 0.66)
    {
        const auto k = (int) (random.next() * (4.0 * strength + 3.0));
        const auto shift = random.next() > 0.5 ? k + 1 : -(k + 1);

        for (const auto& note : notes)
            finish (note, MelodyPatternAnalyzer::snapToScale (note.pitch + shift, scale, root));
    }
    else
    {
        const auto axisTimesTwo = notes.empty() ? 0 : 2 * notes.front().pitch;
        const auto width = (int) (6.0 * strength + 2.0);

        for (const auto& note : notes)
        {
            // Drawn per note, so even the first note, which is the mirror's axis, can move. A
            // first note of 60 sends 64 to 56 before this offset.
            const auto offset = (int) ((random.next() - 0.5) * width);
            finish (note, MelodyPatternAnalyzer::snapToScale (axisTimesTwo - note.pitch + offset, scale, root));
        }
    }

    return answer;
}
