/*
 * Writes the raw bass notes for a list of chord groups, with one function per style and a
 * dispatcher that picks among them. The root and lowest styles lay notes on a density grid inside
 * each chord's span, the rolling and Tamrix styles run steady steps for as long as the chord's
 * longest note, and walking writes one or two notes per chord. Notes are appended chord by chord,
 * and root, walking and lowest look back at the last one to place the next. Each group must hold
 * at least one note, and every random choice comes from the generator passed in, so draw order
 * matters.
 */
#include "algorithms/bass/BassPatternStyles.h"

#include "algorithms/bass/BassChordAnalysis.h"
#include "algorithms/bass/BassStyleTable.h"

namespace
{
using MidiAlgorithms::NoteEvent;

// Stands in for the note before the first one, so that the opening chord has a pitch to be placed
// against.
constexpr int startingPreviousPitch = 48;

// Cuts to the edge instead of moving by octaves, so the note name can change: in a range of 28 to
// 60, a pitch of 64 becomes 60, where foldInto would give 52.
int clampToBassRange (int pitch) noexcept
{
    return juce::jlimit (BassChordAnalysis::lowestBassPitch, BassChordAnalysis::highestBassPitch, pitch);
}

int clampVelocity (int velocity) noexcept
{
    return juce::jlimit (40, 127, velocity);
}

/** A velocity varied by up to 5 either way from a draw, towards zero. */
int variedVelocity (int base, double draw) noexcept
{
    // The cast drops the fraction, so with a base of 100 a draw of 0.95 gives 104, one of 0.05
    // gives 96, and those between 0.4 and 0.6 leave the base alone.
    return clampVelocity (base + (int) ((draw - 0.5) * 10.0));
}

/** The first note of the lowest pitch, in list order. */
const NoteEvent& lowestOf (const std::vector<NoteEvent>& notes)
{
    // The list must not be empty. The strict comparison below keeps the first of equal pitches,
    // which matters because the caller also takes velocity and channel from this note.
    const auto* lowest = &notes.front();

    for (const auto& note : notes)
        if (note.pitch < lowest->pitch)
            lowest = &note;

    return *lowest;
}

int highestPitchOf (const std::vector<NoteEvent>& notes)
{
    auto highest = notes.front().pitch;

    for (const auto& note : notes)
        highest = juce::jmax (highest, note.pitch);

    return highest;
}

/** Lays notes on a chord's density grid: each lasts until the next onset (the last until the
    chord's end), with the pitch `pitchForOnset` gives. */
template <typename PitchForOnset>
void addGridNotes (std::vector<NoteEvent>& notes, const BassFromChordAlgorithm::ChordGroup& group, const std::vector<int>& onsets,
                   int velocity, int channel, PitchForOnset&& pitchForOnset)
{
    for (size_t j = 0; j < onsets.size(); ++j)
    {
        const auto start = onsets[j];
        const auto end = j + 1 < onsets.size() ? onsets[j + 1] : group.endTick;
        // The pitch is asked for before the note is appended, so a callback that reads the last
        // note of the same list sees the previous onset, or the previous chord's last note on the
        // first onset.
        const auto pitch = pitchForOnset (j == 0);
        // Onsets 0, 480 and 1200 in a chord ending at 1920 give lengths 480, 720 and 720. The
        // minimum of one tick covers an onset that falls on the chord's end.
        notes.push_back ({ pitch, start, juce::jmax (1, end - start), velocity, channel });
    }
}

/** How many lines' worth of steps the steady lines of a phrase may hold at most before each of
    them stops at the next chord's start (see lineSteps). */
constexpr juce::int64 overlappingLinesAllowed = 4;

/** The steps of the steady line over each chord: as many as the chord's longest note holds.
    The lines of chords held on over later ones overlap. When they add up to more than a few lines
    across the whole phrase (chords each held to the phrase's end give one line per chord, so the
    notes grew with chords times span), each line stops at the step that reaches the next chord's
    start instead, and the bass plays one line at a time. No phrase of ordinary lengths comes near
    that many, so its lines are as they always were. */
std::vector<int> lineSteps (const BassPatternStyles::Groups& groups, int step)
{
    std::vector<int> steps;
    if (groups.empty())
        return steps;

    juce::int64 total = 0, end = groups.front().startTick;

    for (const auto& group : groups)
    {
        // Whole steps only, but at least one, so a chord shorter than a step still gets its first
        // note. The division needs a step of 1 or more, which both callers ensure.
        steps.push_back (juce::jmax (1, group.longestDuration / step));
        total += steps.back();
        end = juce::jmax (end, (juce::int64) group.startTick + group.longestDuration, (juce::int64) group.endTick);
    }

    // The steps one line would need from the first chord to the latest end. Sixteen chords 1920
    // ticks apart, all held to tick 30720, with a step of 120 add up to 2176 steps against 257
    // here; the limit is 4 * 257 + 16 = 1044, so they are cut to 16 steps each.
    const auto lineAcrossPhrase = (end - groups.front().startTick) / step + 1;

    if (total <= overlappingLinesAllowed * lineAcrossPhrase + (juce::int64) groups.size())
        return steps;

    // The last chord has no successor to stop at and keeps its full count.
    for (size_t i = 0; i + 1 < groups.size(); ++i)
    {
        const auto untilNext = juce::jmax ((juce::int64) 0, (juce::int64) groups[i + 1].startTick - groups[i].startTick);
        // Rounded up, so that the line fills the time to the next chord: 500 ticks at a step of
        // 240 give three steps, at 0, 240 and 480. The count can only shrink here, and a next
        // chord on the same tick or earlier still leaves one step.
        steps[i] = (int) juce::jmax ((juce::int64) 1, juce::jmin ((juce::int64) steps[i], (untilNext + step - 1) / step));
    }

    return steps;
}

/** `pitch` moved by whole octaves into `low` to `high` (a span of at least an octave). */
int foldInto (int pitch, int low, int high) noexcept
{
    // The order of the loops relies on the width of the range. Folding 59 into 50 to 55 would go
    // down to 47 and then back up to 59, outside the range.
    while (pitch > high)
        pitch -= 12;
    while (pitch < low)
        pitch += 12;
    return pitch;
}
} // namespace

// The last note in the list is the one appended last, which need not be the one that starts
// latest.
int BassPatternStyles::previousPitch (const Notes& notes) noexcept
{
    return notes.empty() ? startingPreviousPitch : notes.back().pitch;
}

BassPatternStyles::Notes BassPatternStyles::generate (const Groups& groups, const Params& params,
                                                      MidiAlgorithms::RandomGenerator& generator)
{
    switch (params.style)
    {
    case BassFromChordAlgorithm::walkingStyle:
        return walking (groups, params, generator);
    case BassFromChordAlgorithm::lowestStyle:
        return lowest (groups, params, generator);
    case BassFromChordAlgorithm::rolling8thStyle:
    case BassFromChordAlgorithm::rolling16thStyle:
        return rolling (groups, params, generator);
    case BassFromChordAlgorithm::tamrixStyle:
        return tamrix (groups, params, generator);
    // Takes the Root and Pitch Bender styles, and also any number that is not a known style.
    default:
        return rootNotes (groups, params, generator);
    }
}

BassPatternStyles::Notes BassPatternStyles::rootNotes (const Groups& groups, const Params& params,
                                                       MidiAlgorithms::RandomGenerator& generator)
{
    Notes notes;

    for (const auto& group : groups)
    {
        const auto onsets = BassChordAnalysis::buildDensityRhythmGrid (group, params.density, params.ticksPerQuarter, generator);
        const auto root = BassChordAnalysis::estimateRootNote (group.notes, group.rootHint);

        addGridNotes (notes, group, onsets, root.velocity, root.channel,
                      [&] (bool firstOnset)
                      {
                          // With octave placement on, the pitch is chosen afresh for each onset
                          // from the note before it, and only the chord's first onset asks for the
                          // root by preference. With it off, every onset repeats the estimated
                          // root at its input pitch.
                          return params.octaveEnabled
                              ? BassChordAnalysis::chooseBassPitch (group.notes, previousPitch (notes), firstOnset, group.rootHint)
                              : root.pitch;
                      });
    }

    return notes;
}

BassPatternStyles::Notes BassPatternStyles::walking (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    Notes notes;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& group = groups[i];
        const auto root = BassChordAnalysis::estimateRootNote (group.notes, group.rootHint);
        const auto pitch = BassChordAnalysis::chooseBassPitch (group.notes, previousPitch (notes), true, group.rootHint);
        const auto longest = group.longestDuration;

        // Density sets the length here, not the number of notes: a longest note of 960 at 0.5
        // sounds for 480 ticks.
        notes.push_back ({ pitch, group.startTick, (int) (longest * params.density), root.velocity, root.channel });

        if (i + 1 >= groups.size())
            continue;

        const auto& next = groups[i + 1];
        // A look ahead that only measures the leap. The next round chooses its pitch again,
        // starting from the passing note if one was added.
        const auto nextPitch = BassChordAnalysis::chooseBassPitch (next.notes, pitch, true, next.rootHint);
        const auto leap = std::abs (nextPitch - pitch);

        // Only leaps of 3 to 7 semitones get a passing note. Leaving before the draws means that
        // other chords use no random numbers.
        if (leap < 3 || leap > 7)
            continue;

        notes.back().durationTicks = longest / 2;

        // Two separate statements fix which draw is which; inside one expression the order would
        // be up to the compiler. With a at 0.5 the threshold is 0.5, so a b of 0.7 gives a step of
        // two semitones and 0.4 gives one.
        const auto a = generator.next();
        const auto b = generator.next();
        const auto step = b > 0.2 + 0.6 * a ? 2 : 1;
        const auto passing = clampToBassRange (nextPitch > pitch ? pitch + step : pitch - step);

        // The second half takes the remainder, so an odd length is not lost: 481 ticks split into
        // 240 and 241.
        notes.push_back ({ passing, group.startTick + longest / 2, longest - longest / 2, (int) (root.velocity * 0.8), root.channel });
    }

    return notes;
}

BassPatternStyles::Notes BassPatternStyles::lowest (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    Notes notes;

    for (const auto& group : groups)
    {
        const auto onsets = BassChordAnalysis::buildDensityRhythmGrid (group, params.density, params.ticksPerQuarter, generator);

        if (onsets.empty())
            continue;

        const auto lowestNote = lowestOf (group.notes);

        addGridNotes (notes, group, onsets, lowestNote.velocity, lowestNote.channel,
                      [&] (bool)
                      {
                          if (! params.octaveEnabled)
                              return lowestNote.pitch;

                          const auto previous = previousPitch (notes);
                          auto pitch = lowestNote.pitch;

                          // More than an octave from the previous note, the pitch is folded to
                          // within an octave on the same side. Each onset starts again from the
                          // chord's own pitch: after a 40, a lowest note of 60 first gives 48, and
                          // the next onset, now exactly an octave away, gives 60.
                          if (pitch > previous + 12)
                              pitch = foldInto (pitch, previous + 1, previous + 12);
                          else if (pitch < previous - 12)
                              pitch = foldInto (pitch, previous - 12, previous - 1);

                          return clampToBassRange (pitch);
                      });
    }

    return notes;
}

BassPatternStyles::Notes BassPatternStyles::rolling (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    Notes notes;
    const auto q = params.ticksPerQuarter;
    // Very coarse files would give a step of 0, which lineSteps could not divide by.
    const auto step = juce::jmax (1, params.style == BassFromChordAlgorithm::rolling16thStyle ? q / 4 : q / 2);
    const auto steps = lineSteps (groups, step);

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& group = groups[i];
        const auto root = BassChordAnalysis::estimateRootNote (group.notes, group.rootHint);
        auto low = lowestOf (group.notes).pitch;
        auto high = highestPitchOf (group.notes);

        // A chord with a single pitch has no upper note to alternate with, so it borrows the
        // octave above.
        if (high == low)
            high = juce::jmin (127, low + 12);

        if (params.octaveEnabled)
        {
            // Moves the low note into 28 to 60 by the fewest octaves, with 11 added to round up:
            // 61 and 73 both become 49, 72 becomes 60, and 15 becomes 39. The high note takes the
            // same shift to keep the interval, and so may lie above 60.
            const auto shift = low >= 61 ? -12 * ((low - 60 + 11) / 12) : low <= 27 ? 12 * ((28 - low + 11) / 12) : 0;
            low += shift;
            high = juce::jlimit (0, 127, high + shift);
        }

        const auto count = steps[i];

        for (int j = 0; j < count; ++j)
        {
            // The first step sounds without a draw, so even at density 0 a chord is heard. Low or
            // high and the accent follow the step number, not the notes played, so a skipped step
            // does not swap the alternation.
            if (j > 0 && generator.next() > params.density)
                continue;

            const auto velocity = variedVelocity (j % 2 == 0 ? 100 : 75, generator.next());
            // One tick short of the step, so that repeated notes do not touch: 119 for a step of
            // 120. The remaining length only matters when the chord is shorter than its single
            // step.
            const auto duration = juce::jmax (1, juce::jmin (step - 1, group.longestDuration - j * step));
            notes.push_back ({ j % 2 == 0 ? low : high, group.startTick + j * step, duration, velocity, root.channel });
        }
    }

    return notes;
}

BassPatternStyles::Notes BassPatternStyles::tamrix (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    Notes notes;
    const auto q = params.ticksPerQuarter;
    const auto step = juce::jmax (1, params.density >= 0.5 ? q / 4 : q / 2);
    const auto steps = lineSteps (groups, step);
    const auto gate = (int) (((1.0 - params.density) * 3.0 + 1.0) * (step - 1));
    const auto approachLength = q / 3;
    auto previousRoot = -1;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& group = groups[i];
        const auto rootNote = BassChordAnalysis::estimateRootNote (group.notes, group.rootHint);
        // Folding by octaves keeps the root's note name, which a clamp would not.
        const auto root = params.octaveEnabled
            ? foldInto (rootNote.pitch, BassChordAnalysis::lowestBassPitch, BassChordAnalysis::highestBassPitch)
            : rootNote.pitch;

        // Roots more than 5 semitones apart get a short lead-in a semitone away, on the side the
        // line comes from: from 40 up to 47 it is 46. The starting value of -1 keeps the first
        // chord without one.
        if (previousRoot > 0 && std::abs (root - previousRoot) > 5)
        {
            const auto approach = clampToBassRange (root <= previousRoot ? root + 1 : root - 1);

            // The lead-in sounds before its chord, so it is left out where it would begin before
            // tick 0. It can start earlier than notes already in the list, so the result is not
            // necessarily sorted by time.
            if (group.startTick > 0 && group.startTick - approachLength >= 0)
                notes.push_back ({ approach, group.startTick - approachLength, approachLength, 70, rootNote.channel });
        }

        const auto count = steps[i];

        for (int j = 0; j < count; ++j)
        {
            if (j > 0 && generator.next() > params.density)
                continue;

            const auto rest = group.longestDuration - j * step;

            // Steps too near the chord's end are dropped. At 480 ticks per quarter the limit is
            // 160, so a longest note of 480 in steps of 120 leaves 480, 360, 240 and 120, and the
            // fourth is skipped. Its density draw has been used by then, but no velocity draw.
            if (rest < approachLength)
                continue;

            // At least a tick, so that a very coarse file still sounds its steps.
            const auto duration = juce::jmax (1, juce::jmin (rest, juce::jmin (step - 1, gate)));
            const auto velocity = variedVelocity (BassStyleTable::tamrixVelocity (j), generator.next());
            notes.push_back ({ root, group.startTick + j * step, duration, velocity, rootNote.channel });
        }

        // Remembers the root itself, not the lead-in, so the next leap is measured between chords.
        previousRoot = root;
    }

    return notes;
}
