/*
 * Composes an acid bass line for one track from its chord context. A phrase of a few bars gets its
 * onsets first, then a pitch for each onset, either from a mutated library pattern or from chord
 * tones; slides and accents follow, and the finished phrase is repeated up to the track's length.
 * The steps draw from one random generator in a fixed order, so adding, dropping or moving a draw
 * changes the line that a given seed produces. Ticks count from the start of the track, where the
 * first copy of the phrase also begins.
 */
#include "algorithms/bass/AcidLineGenerator.h"

#include "algorithms/bass/AcidPatternLibrary.h"
#include "algorithms/bass/AcidPentatonicSnap.h"
#include "algorithms/bass/IntervalProtection.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <set>

namespace
{
using MidiAlgorithms::NoteEvent;
using ChordInfo = AcidBassAlgorithm::ChordInfo;

constexpr float patternMutationChance = 0.2f;
constexpr float strongerMutationChance = 0.5f;
// Above this share of unchanged intervals a pattern is mutated again, up to extraMutations times.
constexpr float highestSimilarity = 0.7f;
constexpr int extraMutations = 2;

int pitchClass (int value) noexcept
{
    return ((value % 12) + 12) % 12;
}

/** The first chord of the context that sounds at `tick`, or nullptr. */
const ChordInfo* chordAt (const std::vector<ChordInfo>& context, int tick)
{
    for (const auto& chord : context)
        if (chord.startTick <= tick && tick < chord.endTick)
            return &chord;

    return nullptr;
}

/** Each chord's root and fifth, the lowest `maximum` pitch classes of them, in the bass octave. */
std::vector<int> chordTonePool (const std::vector<ChordInfo>& context, int maximum, int baseOctave)
{
    // The set removes duplicates and sorts by pitch class, so the limit keeps the lowest classes
    // and not the earliest chords. Roots 0 and 7 give 0, 2 and 7, which in octave 2 are pitches
    // 24, 26 and 31 before the range check.
    std::set<int> classes;

    for (const auto& chord : context)
    {
        classes.insert (pitchClass (chord.root));
        classes.insert (pitchClass (chord.root + 7));
    }

    std::vector<int> pool;

    for (auto pc : classes)
    {
        if ((int) pool.size() >= maximum)
            break;

        const auto pitch = pc + 12 * baseOctave;

        // Pitches outside the range are dropped, not folded, so the pool can come out empty;
        // chordToneNotes allows for that.
        if (pitch >= AcidLineGenerator::lowestPitch && pitch <= AcidLineGenerator::highestPitch)
            pool.push_back (pitch);
    }

    return pool;
}

/** Duration (one to two sixteenths) and velocity (85 to 99) of a new note, from two draws. */
NoteEvent makeNote (int pitch, int tick, int step, MidiAlgorithms::RandomGenerator& random)
{
    // The duration is drawn before the velocity. With a step of 120, draws of 0.5 and 0.5 give 180
    // ticks and velocity 92.
    const auto ra = random.next();
    const auto rb = random.next();
    return { pitch, tick, step + (int) (ra * step), 85 + (int) (rb * 15), 0 };
}

float similarity (const std::vector<int>& mutated, const AcidPatternLibrary::PatternEntry& entry)
{
    if (entry.count <= 0)
        return 0.0f;

    int equal = 0;

    // `mutated` must hold at least entry.count values. With 6 of 8 unchanged the result is 0.75,
    // enough to trigger another mutation.
    for (int i = 0; i < entry.count; ++i)
        equal += mutated[(size_t) i] == entry.intervals[i] ? 1 : 0;

    return (float) equal / (float) entry.count;
}

const AcidPatternLibrary::PatternEntry& choosePattern (MidiAlgorithms::RandomGenerator& random, juce::StringArray& usedPatternNames)
{
    const auto& library = AcidPatternLibrary::getPatterns();
    std::vector<const AcidPatternLibrary::PatternEntry*> candidates;

    for (const auto& entry : library)
        if (! usedPatternNames.contains (entry.name))
            candidates.push_back (&entry);

    // Once every name is used, the whole library is open again. The names are not cleared, so from
    // then on repeats are possible at each choice.
    if (candidates.empty())
        for (const auto& entry : library)
            candidates.push_back (&entry);

    const auto index = random.drawInt (0, (int) candidates.size() - 1);
    const auto& chosen = *candidates[(size_t) index];
    usedPatternNames.add (chosen.name);
    return chosen;
}

/** The line's articulation: some notes slide into the next by overlapping it by a tick, the
    others are shortened to 90% of the gap. */
void articulate (std::vector<NoteEvent>& notes, double slide, MidiAlgorithms::RandomGenerator& random)
{
    if (notes.empty())
        return;

    // The last note has no successor to measure a gap to, so it is handled after the loop.
    for (size_t i = 0; i + 1 < notes.size(); ++i)
    {
        auto& note = notes[i];
        const auto gap = notes[i + 1].startTick - note.startTick;
        // The minimum means that this only ever shortens: with a gap of 240 the limit is 216, and
        // a note of 180 stays as it is.
        const auto shortened = juce::jmin (note.durationTicks, (int) (gap * 0.9));

        // Equal pitches never slide, since an overlap would start the pitch again before its first
        // note has ended. This branch also takes no draw.
        if (note.pitch == notes[i + 1].pitch)
            note.durationTicks = shortened;
        else
            note.durationTicks = random.next() < slide ? gap + 1 : shortened;
    }

    notes.back().durationTicks = (int) (notes.back().durationTicks * 0.9);
}

void accent (std::vector<NoteEvent>& notes, const juce::String& accentPattern, int step)
{
    if (accentPattern == "None")
        return;

    const auto found = AcidBassAlgorithm::ACCENT_PATTERNS.find (accentPattern);

    if (found == AcidBassAlgorithm::ACCENT_PATTERNS.end() || found->second.empty())
        return;

    const auto& accented = found->second;

    for (auto& note : notes)
    {
        // The step's position in its bar: with a step of 120, tick 1200 is step 10 and tick 3120
        // is step 26, which also counts as 10.
        const auto sixteenth = (note.startTick / step) % 16;

        if (std::find (accented.begin(), accented.end(), sixteenth) != accented.end())
            note.velocity = juce::jmin (note.velocity, 102) + 25;
    }
}

/** The phrase repeated over the track; later copies vary their velocities a little. */
std::vector<NoteEvent> repeatOver (const std::vector<NoteEvent>& phrase, int lengthTicks, int phraseLength,
                                   MidiAlgorithms::RandomGenerator& random)
{
    std::vector<NoteEvent> line;
    // Rounds up so that a partial last copy is included: 9600 ticks with a phrase of 3840 need 3
    // copies, the third cut short.
    const auto copies = (int) (((juce::int64) lengthTicks + phraseLength - 1) / phraseLength);

    for (int copy = 0; copy < copies; ++copy)
    {
        for (const auto& note : phrase)
        {
            const auto start = (juce::int64) note.startTick + (juce::int64) copy * phraseLength;

            // Notes past the end are skipped before the velocity draw, so they use up no random
            // number.
            if (start >= lengthTicks)
                continue;

            auto repeated = note;
            repeated.startTick = (int) start;

            if (copy >= 1)
            {
                // Shifts the velocity by -10 to 9; the next line holds it within 60 to 127. The
                // first copy keeps its values.
                repeated.velocity += (int) ((random.next() - 0.5) * 20.0);
                repeated.velocity = repeated.velocity >= 127 ? 127 : (repeated.velocity <= 60 ? 60 : repeated.velocity);
            }

            if ((juce::int64) repeated.startTick + repeated.durationTicks > lengthTicks)
                repeated.durationTicks = lengthTicks - repeated.startTick;

            line.push_back (repeated);
        }
    }

    return line;
}
} // namespace

int AcidLineGenerator::foldIntoRange (int pitch) noexcept
{
    // Moves by whole octaves, so the pitch class survives. Adding 11 rounds the division up: 1
    // semitone too high drops one octave, 13 too high drops two.
    if (pitch > highestPitch)
        pitch -= 12 * ((pitch - highestPitch + 11) / 12);

    if (pitch < lowestPitch)
        pitch += 12 * ((lowestPitch - pitch + 11) / 12);

    return pitch;
}

std::vector<int> AcidLineGenerator::phraseOnsets (const Context& context, int phraseLength, int step, double density, int minimumOnsets,
                                                  MidiAlgorithms::RandomGenerator& random)
{
    std::vector<int> onsets;

    for (const auto& chord : context)
    {
        if (chord.startTick >= phraseLength)
            continue;

        // Each chord that starts within the phrase gets a note on its first tick whatever the
        // density, so the inner loop begins at step 1.
        onsets.push_back (chord.startTick);
        const auto steps = (juce::jmin (chord.endTick, phraseLength) - chord.startTick) / step;

        for (int k = 1; k < steps; ++k)
        {
            const auto tick = chord.startTick + k * step;

            if (random.next() < density && tick < phraseLength)
                onsets.push_back (tick);
        }
    }

    // Overlapping supplied chords could name one tick twice; a tick holds one note.
    std::sort (onsets.begin(), onsets.end());
    // unique removes only neighbouring duplicates, which is why the sort has to come first.
    onsets.erase (std::unique (onsets.begin(), onsets.end()), onsets.end());

    const auto gridSize = (double) (phraseLength / step);

    // Sparse phrases are filled from random grid steps, and a step already taken is drawn again.
    // The loop ends because the grid has more steps than the minimum: two bars of 480 ticks per
    // quarter have 32 steps for 4 required onsets.
    while ((int) onsets.size() < minimumOnsets)
    {
        const auto tick = (int) (random.next() * gridSize) * step;

        if (std::find (onsets.begin(), onsets.end(), tick) == onsets.end())
            onsets.push_back (tick);
    }

    std::sort (onsets.begin(), onsets.end());
    return onsets;
}

AcidLineGenerator::Notes AcidLineGenerator::patternNotes (const std::vector<int>& onsets, const Context& context, int step,
                                                          const AcidBassAlgorithm::AcidParams& params,
                                                          MidiAlgorithms::RandomGenerator& random, juce::StringArray& usedPatternNames)
{
    const auto& pattern = choosePattern (random, usedPatternNames);
    auto mutated = IntervalProtection::mutateIntervals (pattern.intervals, pattern.count, patternMutationChance, random);
    auto likeness = similarity (mutated, pattern);

    // Each retry starts again from the library's intervals, not from the last mutation, and the
    // second uses the stronger chance. The last attempt is kept even if it is still too similar.
    for (int retry = 0; retry < extraMutations && likeness > highestSimilarity; ++retry)
    {
        mutated = IntervalProtection::mutateIntervals (pattern.intervals, pattern.count,
                                                       retry == 0 ? patternMutationChance : strongerMutationChance, random);
        likeness = similarity (mutated, pattern);
    }

    int changed = 0;
    for (int i = 0; i < pattern.count; ++i)
        changed += mutated[(size_t) i] != pattern.intervals[i] ? 1 : 0;

    OVLogger::getInstance()->logDebug ("AcidBass [Patterns]: '" + juce::String (pattern.name) + "' mutated=" + juce::String (changed) + "/"
                                       + juce::String (pattern.count) + " sim=" + juce::String (likeness, 2));

    Notes notes;
    // Requires a non-empty context, which generate checks. A first root of 9 in octave 2 starts
    // the line at 33.
    auto previousRoot = context.front().root;
    auto running = pitchClass (previousRoot) + 12 * params.baseOctave;

    for (size_t k = 0; k < onsets.size(); ++k)
    {
        const auto tick = onsets[k];
        const auto* chord = chordAt (context, tick);
        // Where no chord sounds, the last root stays in force.
        const auto root = chord != nullptr ? chord->root : previousRoot;

        if (root != previousRoot)
        {
            // The line follows a root change the shorter way round: from 0 to 9 the shift of 9
            // becomes -3, and from 9 to 0 the -9 becomes 3. The result lies between -6 and 6 for
            // roots 0 to 11.
            auto shift = root - previousRoot;
            if (shift >= 7)
                shift -= 12;
            if (shift < -6)
                shift += 12;
            running += shift;
            previousRoot = root;
        }

        if (k > 0)
        {
            const auto r = (float) random.next();

            // From 0.43 up the note takes the pattern's interval, from 0.25 up to there it jumps
            // an octave, and below that it holds the pitch. An interval passed over is not made up
            // later, because the index follows the note's position. The pattern must have at least
            // one interval.
            if (r >= 0.43f)
                running += mutated[(k - 1) % mutated.size()];
            else if (r >= 0.25f)
                running += random.next() < 0.5 ? 12 : -12;
        }

        // Folding and snapping change only the note written, not `running`, so corrections do not
        // build up along the line.
        auto pitch = foldIntoRange (running);
        const auto interval = pitchClass (pitch - root);
        // Swaps the interval above the root for its snapped value, then folds again because the
        // swap can leave the range. Pitch 37 over root 0 has interval 1, so the result is 36 plus
        // the snapped value of 1.
        pitch = foldIntoRange (pitch - interval + AcidPentatonicSnap::snap (interval));
        notes.push_back (makeNote (pitch, tick, step, random));
    }

    return notes;
}

AcidLineGenerator::Notes AcidLineGenerator::chordToneNotes (const std::vector<int>& onsets, const Context& context, int step,
                                                            const AcidBassAlgorithm::AcidParams& params,
                                                            MidiAlgorithms::RandomGenerator& random)
{
    const auto pool = chordTonePool (context, params.maxPoolPitchClasses, params.baseOctave);
    Notes notes;

    for (auto tick : onsets)
    {
        const auto* chord = chordAt (context, tick);
        const auto r1 = random.next();
        int pitch;

        // The chance of a direct chord tone is itself drawn, between 0.5 and 0.9. Without a chord
        // the second draw is not taken.
        if (chord != nullptr && random.next() < 0.5 + 0.4 * r1)
        {
            const auto r3 = random.next();
            const auto r4 = random.next();
            // The root is taken with a chance between 0.3 and 0.7, otherwise the fifth: root 9
            // gives 16, which is class 4 and pitch 28 in octave 2 before folding.
            const auto pc = r4 < 0.3 + 0.4 * r3 ? chord->root : chord->root + 7;
            pitch = foldIntoRange (pitchClass (pc) + 12 * params.baseOctave);
        }
        else
        {
            // Pitch 36 stands in for an empty pool.
            pitch = pool.empty() ? 36 : pool[(size_t) (random.next() * (double) pool.size())];
        }

        notes.push_back (makeNote (pitch, tick, step, random));
    }

    return notes;
}

AcidLineGenerator::Notes AcidLineGenerator::generate (const Context& context, int lengthTicks, int ticksPerQuarter,
                                                      const AcidBassAlgorithm::AcidParams& params, MidiAlgorithms::RandomGenerator& random,
                                                      juce::StringArray& usedPatternNames)
{
    if (context.empty() || lengthTicks <= 0)
        return {};

    // The minimum of 1 keeps the divisions by `step` valid below four ticks per quarter.
    const auto step = juce::jmax (1, ticksPerQuarter / 4);
    const auto phraseLength = juce::jmax (1, params.phraseBars) * 4 * ticksPerQuarter;
    // Asks for at least two onsets per bar of the phrase.
    const auto onsets = phraseOnsets (context, phraseLength, step, params.noteDensity, 2 * juce::jmax (1, params.phraseBars), random);

    auto phrase = params.melodySource == "Patterns" ? patternNotes (onsets, context, step, params, random, usedPatternNames)
                                                    : chordToneNotes (onsets, context, step, params, random);

    // articulate measures gaps to the next note, so the phrase must be in time order.
    std::stable_sort (phrase.begin(), phrase.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
    articulate (phrase, params.slideAmount / 100.0, random);
    accent (phrase, params.accentPattern, step);
    // Repeating comes last, so the copies share one set of slides and accents.
    return repeatOver (phrase, lengthTicks, phraseLength, random);
}
