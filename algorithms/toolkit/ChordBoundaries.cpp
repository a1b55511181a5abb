/*
 * Finds the ticks at which the harmony of a list of notes probably changes. runBoundaryStage()
 * gathers candidates in two ways, from groups of nearly simultaneous onsets and from onset
 * clusters matched against chord templates, and joins both lists. Each candidate is then scored on
 * the notes just before, after and across it, and a filter keeps the convincing ones. The stages
 * hand their results on as vectors and expect the notes in ascending order of start tick, as
 * toProcessedNotes() returns them.
 */
#include "algorithms/toolkit/ChordBoundaries.h"

#include "algorithms/toolkit/ChordTemplates.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace MidiAlgorithms::ChordDetection
{
namespace
{
constexpr int defaultVelocityWeight = 80;
constexpr float shortNoteWeight = 0.4f;
constexpr float unificationConfidenceGap = 0.08f;
constexpr float staccatoRatio = 0.7f;

// Tick sums are formed in 64 bits and brought back here, so a time past the int range sticks at
// its limit instead of wrapping round.
int clampToInt (juce::int64 value) noexcept
{
    return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, value);
}

/** The nearest multiple of ppq for x >= 0, halves rounding up; the remainder keeps the sign of
    the dividend as in C++. */
int snapToBeat (int x, int ppq) noexcept
{
    // With ppq 480, 239 becomes 479 - 479 = 0, while 240 becomes 480 - 0 = 480. ppq is a divisor
    // and must not be zero.
    const auto shifted = (juce::int64) x + ppq / 2;
    return clampToInt (shifted - shifted % ppq);
}

int countInRange (const std::vector<int>& sorted, juce::int64 low, juce::int64 high) noexcept
{
    // Values v with low <= v <= high.
    if (high < low)
        return 0;
    // The bounds stay 64-bit in the comparisons, so a window reaching past the int range, such as
    // a tick near INT_MAX plus a quarter, still counts correctly.
    const auto first = std::lower_bound (sorted.begin(), sorted.end(), low, [] (int v, juce::int64 x) { return v < x; });
    const auto last = std::upper_bound (sorted.begin(), sorted.end(), high, [] (juce::int64 x, int v) { return x < v; });
    return (int) std::distance (first, last);
}

int countBelow (const std::vector<int>& sorted, juce::int64 limit) noexcept
{
    return (int) std::distance (sorted.begin(),
                                std::lower_bound (sorted.begin(), sorted.end(), limit, [] (int v, juce::int64 x) { return v < x; }));
}

int countAtOrBelow (const std::vector<int>& sorted, juce::int64 limit) noexcept
{
    return (int) std::distance (sorted.begin(),
                                std::upper_bound (sorted.begin(), sorted.end(), limit, [] (juce::int64 x, int v) { return x < v; }));
}

bool anyWithin (const std::vector<int>& sorted, int tick, int distance) noexcept
{
    return countInRange (sorted, (juce::int64) tick - distance, (juce::int64) tick + distance) > 0;
}

int popCount12 (unsigned mask) noexcept
{
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 1011 goes to 1010,
    // 1000 and 0, giving 3.
    int count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// Gives each pitch class its share of the cluster's weight, duration times velocity, so the bins
// add up to 1. With q4 at 120 and velocity 80, a note of 480 ticks weighs 38400 and one of 60
// ticks 4800 * 0.4 = 1920, which makes shares of about 0.95 and 0.05.
Chroma clusterChroma (const OnsetCluster& cluster, int q4)
{
    Chroma chroma {};
    float sum = 0.0f;

    for (const auto& note : cluster.notes)
    {
        const auto length = note.endTick - note.startTick;
        // A note without length counts as one tick and one without velocity as 80, so each note
        // adds some weight and only an empty cluster leaves the chroma at zero.
        auto weight = (float) juce::jmax (length, 1) * (float) (note.velocity > 0 ? note.velocity : defaultVelocityWeight);
        if (length < q4)
            weight *= shortNoteWeight;
        chroma[(size_t) note.pitchClass] += weight;
        sum += weight;
    }

    if (sum > 0.0f)
        for (auto& bin : chroma)
            bin /= sum;

    return chroma;
}

/** The template matches of the clusters of one input. A chord struck again and again gives the
    same chroma bit for bit each time, and matching is a pure function of it: a chroma seen before
    takes its match from here instead of scoring every template at every root again. Keyed by the
    bits, so only identical chromas share a match. */
class ClusterMatches
{
public:
    TemplateMatch of (const Chroma& chroma)
    {
        Key key;
        static_assert (sizeof (key) == sizeof (chroma));
        std::memcpy (key.data(), chroma.data(), sizeof (key));

        // One lookup serves both cases: an unseen key gets a default entry that is filled in at
        // once, a known one is returned as it stands.
        const auto [entry, isNew] = matches.try_emplace (key);
        if (isNew)
            entry->second = matchTemplates (chroma, nullptr, -1);
        return entry->second;
    }

private:
    using Key = std::array<std::uint32_t, 12>;
    std::map<Key, TemplateMatch> matches;
};

// Qualities are C strings, so they are compared by content rather than by address; neither may be
// null.
bool sameText (const char* a, const char* b) noexcept
{
    return std::strcmp (a, b) == 0;
}

// Gives neighbours on the same root one quality when their confidences are nearly equal, as at
// 0.80 and 0.75, so that mergeEqualNeighbours() can join them. The shorter name wins, and the
// earlier one when the lengths are equal. The pass runs left to right, so a name just changed
// takes part in the next comparison.
void unifyQualities (std::vector<InternalSegment>& segments)
{
    for (size_t i = 1; i < segments.size(); ++i)
    {
        auto& previous = segments[i - 1];
        auto& current = segments[i];

        if (previous.root != current.root || sameText (previous.quality, current.quality)
            || ! (std::abs (previous.confidence - current.confidence) < unificationConfidenceGap))
            continue;

        const auto shorter = std::strlen (current.quality) < std::strlen (previous.quality) ? current.quality : previous.quality;
        previous.quality = shorter;
        current.quality = shorter;
    }
}

// Folds each run of neighbours with equal root and quality into its first segment, which keeps its
// start and confidence and takes the end of the last one.
std::vector<InternalSegment> mergeEqualNeighbours (const std::vector<InternalSegment>& segments)
{
    std::vector<InternalSegment> merged;

    for (const auto& segment : segments)
    {
        if (! merged.empty() && merged.back().root == segment.root && sameText (merged.back().quality, segment.quality))
            merged.back().endTick = segment.endTick;
        else
            merged.push_back (segment);
    }

    return merged;
}

void snapSegments (std::vector<InternalSegment>& segments, int ppq)
{
    const auto q4 = ppq / 4;
    const auto shortest = (int) (ppq * 0.25);

    for (auto& segment : segments)
    {
        // A tick moves to the beat only when it is less than a sixteenth away. With ppq 480, a
        // start at 500 moves to 480, but one at 620 is 140 ticks off and stays.
        const auto start = snapToBeat (segment.startTick, ppq);
        if (std::abs ((juce::int64) start - segment.startTick) < q4)
            segment.startTick = start;

        const auto end = snapToBeat (segment.endTick, ppq);
        if (std::abs ((juce::int64) end - segment.endTick) < q4)
            segment.endTick = end;

        // Snapping can pull both ends onto one beat: 480 to 520 becomes 480 to 480, and is
        // stretched here to 600.
        if ((juce::int64) segment.endTick - segment.startTick < shortest)
            segment.endTick = clampToInt ((juce::int64) segment.startTick + shortest);
    }

    for (size_t i = 1; i < segments.size(); ++i)
    {
        auto& previous = segments[i - 1];
        auto& current = segments[i];

        // The stretching above can push an end past the next start. With ppq 480, an end at 920
        // and a start at 840 have their middle at 880, so both move to the beat at 960.
        if (previous.endTick > current.startTick)
        {
            const auto middle = (int) (((juce::int64) previous.endTick + current.startTick) / 2);
            previous.endTick = current.startTick = snapToBeat (middle, ppq);
        }
    }
}

std::vector<int> mergeCandidates (const std::vector<int>& tolerance, const std::vector<int>& clusters, int q32)
{
    std::vector<int> joined (tolerance);
    joined.insert (joined.end(), clusters.begin(), clusters.end());
    std::sort (joined.begin(), joined.end());

    std::vector<int> taken;
    // The distance is measured from the last tick taken, not from the last one seen, so the
    // earliest tick of a close group stands for it. With q32 at 15, the ticks 0, 10 and 20 leave 0
    // and 20.
    for (auto tick : joined)
        if (taken.empty() || (juce::int64) tick - taken.back() > q32)
            taken.push_back (tick);

    return taken;
}

/** Sorted views of the notes that answer "how many notes ..." questions by binary search, so
    scoring stays n log n however many candidates a phrase has. */
struct NoteIndex
{
    // Splits the notes by the sign of their length, because the counting by subtraction below only
    // works for notes that end after they start. The lists of starts inherit the order of
    // `sorted`, which must ascend by start tick; the ends have no such order and are sorted here.
    explicit NoteIndex (const std::vector<ProcessedNote>& sorted)
    {
        for (const auto& note : sorted)
        {
            starts.push_back (note.startTick);
            ends.push_back (note.endTick);

            if (note.endTick > note.startTick)
            {
                properStarts.push_back (note.startTick);
                properEnds.push_back (note.endTick);
            }
            else if (note.endTick == note.startTick)
            {
                instantStarts.push_back (note.startTick);
            }
            else
            {
                reversed.push_back (note);
            }
        }

        std::sort (ends.begin(), ends.end());
        std::sort (properEnds.begin(), properEnds.end());

        byEnd = sorted;
        std::sort (byEnd.begin(), byEnd.end(), [] (const ProcessedNote& a, const ProcessedNote& b) { return a.endTick < b.endTick; });
    }

    /** Notes with start <= t < end. */
    int soundingAt (juce::int64 t) const noexcept { return countAtOrBelow (properStarts, t) - countAtOrBelow (properEnds, t); }

    /** Notes with start < t < end. */
    int heldAcross (juce::int64 t) const noexcept { return countBelow (properStarts, t) - countAtOrBelow (properEnds, t); }

    /** Notes with start < high and end > low. */
    int overlapping (juce::int64 low, juce::int64 high) const noexcept
    {
        // A proper note can start at or after `high` or end at or before `low`, never both.
        int count = 0;
        // In an empty range one note could fail both tests and would be subtracted twice, hence
        // the condition.
        if (high > low)
            count += countBelow (properStarts, high) - countAtOrBelow (properEnds, low);
        // A note without length has to lie strictly between the bounds; for 0 and 480 that means
        // ticks 1 to 479.
        count += countInRange (instantStarts, low + 1, high - 1);
        // These are tested one by one: a note that ends before it starts can fail both conditions
        // at once, which would spoil a count by subtraction.
        for (const auto& note : reversed)
            if (note.startTick < high && note.endTick > low)
                ++count;
        return count;
    }

    std::vector<int> starts, ends, properStarts, properEnds, instantStarts;
    // `byEnd` holds all notes by ascending end tick, so scoring can walk through those that end
    // within a window.
    std::vector<ProcessedNote> reversed, byEnd;
};

// Gathers the notes of a window as one bit per pitch class plus the lowest pitch. INT_MAX can mark
// an empty window because toProcessedNotes() lets no pitch above 127 through.
struct WindowSummary
{
    unsigned classes = 0;
    int lowestPitch = INT_MAX;

    void add (const ProcessedNote& note) noexcept
    {
        classes |= 1u << note.pitchClass;
        lowestPitch = juce::jmin (lowestPitch, note.pitch);
    }

    bool isEmpty() const noexcept { return lowestPitch == INT_MAX; }
};

// Compares the notes starting at a candidate with the usual number sounding: 3 onsets at a median
// of 4 give 0.75, and more than the median still gives 1. Without a usable median, a single onset
// counts in full.
float onsetStrengthOf (int onsets, float medianPolyphony) noexcept
{
    if (! (medianPolyphony > 0.0f))
        return onsets > 0 ? 1.0f : 0.0f;
    return juce::jmin ((float) onsets / medianPolyphony, 1.0f);
}
} // namespace

std::vector<ProcessedNote> toProcessedNotes (const std::vector<NoteEvent>& notes)
{
    std::vector<ProcessedNote> processed;
    processed.reserve (notes.size());

    for (const auto& note : notes)
    {
        // Dropping these keeps the pitch class within 0 to 11, which the chroma index and the bit
        // shift in WindowSummary depend on.
        if (note.pitch < 0 || note.pitch > 127)
            continue;

        processed.push_back (
            { note.pitch, note.pitch % 12, note.startTick, clampToInt ((juce::int64) note.startTick + note.durationTicks), note.velocity });
    }

    std::sort (processed.begin(), processed.end(),
               [] (const ProcessedNote& a, const ProcessedNote& b) { return a.startTick < b.startTick; });
    return processed;
}

// Marks the start of each group of two or more notes that begin within `window` ticks of the
// group's first note. With a window of 120, starts at 0, 100 and 150 give one segment at 0, as 150
// opens a group of its own and stays alone. Only the start tick is filled in, which is all
// extractBoundaries() reads.
std::vector<InternalSegment> runTemporalTolerance (const std::vector<ProcessedNote>& sorted, int window)
{
    std::vector<InternalSegment> segments;
    size_t groupStart = 0;

    // The index runs one past the last note so that the final group is closed too.
    for (size_t i = 1; i <= sorted.size(); ++i)
    {
        if (i < sorted.size() && (juce::int64) sorted[i].startTick - sorted[groupStart].startTick <= window)
            continue;

        if (i - groupStart >= 2)
        {
            InternalSegment segment;
            segment.startTick = sorted[groupStart].startTick;
            segments.push_back (std::move (segment));
        }

        groupStart = i;
    }

    return segments;
}

// Groups notes by their distance from the cluster's first onset. Unlike runTemporalTolerance(), it
// keeps single notes as clusters, so a melody or a broken chord yields candidates as well.
std::vector<OnsetCluster> clusterByOnset (const std::vector<ProcessedNote>& sorted, int window)
{
    std::vector<OnsetCluster> clusters;

    for (const auto& note : sorted)
    {
        if (clusters.empty() || (juce::int64) note.startTick - clusters.back().onset > window)
            clusters.push_back ({ note.startTick, note.endTick, {} });

        auto& cluster = clusters.back();
        cluster.notes.push_back (note);
        cluster.endTick = juce::jmax (cluster.endTick, note.endTick);
    }

    // Each cluster is made to last until the next onset, over rests and held notes alike; only the
    // last one keeps the latest end of its own notes.
    for (size_t i = 0; i + 1 < clusters.size(); ++i)
        clusters[i].endTick = clusters[i + 1].onset;

    return clusters;
}

std::vector<int> extractBoundaries (const std::vector<InternalSegment>& segments)
{
    std::vector<int> ticks;
    ticks.reserve (segments.size());
    for (const auto& segment : segments)
        ticks.push_back (segment.startTick);

    // Snapping can make two segments start on the same beat, and std::unique only removes equal
    // ticks that stand side by side.
    std::sort (ticks.begin(), ticks.end());
    ticks.erase (std::unique (ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

std::vector<InternalSegment> buildClusterSegments (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter)
{
    const auto q4 = ticksPerQuarter / 4;
    std::vector<InternalSegment> segments;
    ClusterMatches matches;

    for (const auto& cluster : clusterByOnset (sorted, ticksPerQuarter / 8))
    {
        const auto match = matches.of (clusterChroma (cluster, q4));

        InternalSegment segment;
        segment.root = match.root;
        segment.quality = match.name;
        segment.startTick = cluster.onset;
        segment.endTick = cluster.endTick;
        segment.confidence = match.confidence;
        segments.push_back (std::move (segment));
    }

    // The order matters: merging needs the unified names, and snapping comes last so that it works
    // on the joined segments, not on borders that merging removes.
    unifyQualities (segments);
    segments = mergeEqualNeighbours (segments);
    snapSegments (segments, ticksPerQuarter);
    return segments;
}

NoteTexture measureTexture (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter)
{
    NoteTexture texture;
    if (sorted.empty())
        return texture;

    const NoteIndex index (sorted);
    std::vector<int> polyphony;
    polyphony.reserve (sorted.size());
    // A note counts itself at its own start unless it has no length, so the median can be zero
    // when many notes are instantaneous.
    for (const auto& note : sorted)
        polyphony.push_back (index.soundingAt (note.startTick));

    std::sort (polyphony.begin(), polyphony.end());
    // With an even number of notes this takes the upper of the two middle values: 1, 1, 3, 3 gives
    // 3.
    texture.medianPolyphony = (float) polyphony[polyphony.size() / 2];

    double totalDuration = 0.0;
    for (const auto& note : sorted)
        totalDuration += (double) note.endTick - (double) note.startTick;
    const auto averageDuration = totalDuration / (double) sorted.size();

    int distinctStarts = 1;
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].startTick != sorted[i - 1].startTick)
            ++distinctStarts;

    // The ratio compares the average note length with the average distance between onsets. Notes
    // of 120 ticks at 0, 480 and 960 give 120 / 480 = 0.25, which is below 0.7 and counts as
    // staccato. With a single onset there is no distance, so a quarter note takes its place;
    // failing that, the neutral 1.0 stands.
    double ratio = 1.0;
    if (distinctStarts >= 2)
    {
        // The consecutive differences of the distinct starts add up to last minus first.
        const auto averageGap = ((double) sorted.back().startTick - (double) sorted.front().startTick) / (distinctStarts - 1);
        ratio = averageGap > 0.0 ? averageDuration / averageGap : 1.0;
    }
    else if (ticksPerQuarter > 0)
    {
        ratio = averageDuration / ticksPerQuarter;
    }

    texture.durationToGapRatio = (float) ratio;
    texture.isStaccato = texture.durationToGapRatio < staccatoRatio;
    return texture;
}

std::vector<ScoredBoundary> scoreBoundaries (const std::vector<ProcessedNote>& sorted, const std::vector<int>& candidates,
                                             const std::vector<int>& toleranceBoundaries, const std::vector<int>& clusterBoundaries,
                                             const NoteTexture& texture, int ppq)
{
    const NoteIndex index (sorted);
    const auto q32 = ppq / 32;
    const auto gapUnit = ppq * 0.125;
    // The unit is an eighth of ppq, so the exponent is -8 at every positive resolution and the
    // value, about 0.0003, is the same for each candidate.
    const auto decay = (float) std::exp (-(double) ppq / gapUnit);

    std::vector<ScoredBoundary> scored;
    scored.reserve (candidates.size());

    for (const auto b : candidates)
    {
        ScoredBoundary s;
        s.tick = b;

        // `before` takes the notes that end within the quarter up to b, b included, and `after`
        // those that start within the quarter from b on. A note held across b falls into neither
        // and counts through the sustain ratio instead.
        WindowSummary before, after;
        {
            const auto first = std::upper_bound (index.byEnd.begin(), index.byEnd.end(), (juce::int64) b - ppq,
                                                 [] (juce::int64 t, const ProcessedNote& n) { return t < n.endTick; });
            for (auto it = first; it != index.byEnd.end() && it->endTick <= b; ++it)
                before.add (*it);

            const auto start =
                std::lower_bound (sorted.begin(), sorted.end(), b, [] (const ProcessedNote& n, int t) { return n.startTick < t; });
            for (auto it = start; it != sorted.end() && (juce::int64) it->startTick < (juce::int64) b + ppq; ++it)
                after.add (*it);
        }

        const auto united = before.classes | after.classes;
        // One minus the shared part of the pitch classes: C, E, G before and A, C, E after share
        // two of four, giving 0.5. If only one side has notes the change is 1, if neither has it
        // is 0.
        s.harmonicChange = united == 0 ? 0.0f : 1.0f - (float) popCount12 (before.classes & after.classes) / (float) popCount12 (united);
        // Lowest notes are compared as pitch classes, so a bass leaping an octave, from 36 to 48,
        // is no change.
        s.bassChange = (! before.isEmpty() && ! after.isEmpty() && before.lowestPitch % 12 != after.lowestPitch % 12) ? 1.0f : 0.0f;
        s.onsetStrength =
            onsetStrengthOf (countInRange (index.starts, (juce::int64) b - q32, (juce::int64) b + q32), texture.medianPolyphony);

        const auto nextStart = std::lower_bound (index.starts.begin(), index.starts.end(), b);
        if (nextStart == index.starts.end())
        {
            s.gapStrength = 1.0f;
        }
        else
        {
            // The ends ascend, so the last one counted is the latest that is not past b. If
            // nothing has ended yet, the gap is measured from tick 0. With ppq 480 the strength is
            // full from 60 ticks on, and a gap of 30 gives 0.5.
            const auto endsUpToB = countAtOrBelow (index.ends, b);
            const auto lastEnd = endsUpToB > 0 ? (juce::int64) index.ends[(size_t) endsUpToB - 1] : 0;
            const auto gap = juce::jmax ((juce::int64) 0, (juce::int64) *nextStart - lastEnd);
            s.gapStrength = (float) juce::jmin ((double) gap / gapUnit, 1.0);
        }

        // A note held across b also overlaps the two quarters around it, so at a positive ppq the
        // ratio stays between 0 and 1.
        const auto divisor = index.overlapping ((juce::int64) b - ppq, (juce::int64) b + ppq);
        s.sustainRatio = divisor > 0 ? (float) index.heldAcross (b) / (float) divisor : 0.0f;

        // mergeCandidates() keeps one tick for a close pair, so an exact lookup would miss the
        // other list's tick; the same distance is allowed here.
        s.inToleranceList = anyWithin (toleranceBoundaries, b, q32);
        s.inClusterList = anyWithin (clusterBoundaries, b, q32);
        s.agreement = (s.inToleranceList && s.inClusterList) ? 1 : 0;
        s.decay = decay;

        // Evidence for a change adds and held notes subtract. With every positive term full and
        // nothing held, the sum is about 4.5 and the probability about 0.99; a sum of 0 gives 0.5,
        // which filterBoundaries() drops.
        auto raw = 1.1f * s.harmonicChange + 0.9f * s.bassChange + s.onsetStrength + 0.7f * s.gapStrength + 0.8f * (float) s.agreement
            - 1.2f * s.sustainRatio - 0.9f * s.decay;
        // Short repeated chords have strong onsets and gaps without any new harmony. Full onset,
        // gap and agreement alone give about 2.5, or 0.92; the deduction lowers that to 0.62,
        // where spacing starts to matter.
        if (texture.isStaccato && s.harmonicChange < 0.3f)
            raw -= 2.0f;

        s.rawScore = raw;
        s.probability = 1.0f / (1.0f + std::exp (-raw));
        scored.push_back (s);
    }

    return scored;
}

std::vector<ScoredBoundary> filterBoundaries (std::vector<ScoredBoundary> boundaries, int minimumSpacing)
{
    std::stable_sort (boundaries.begin(), boundaries.end(),
                      [] (const ScoredBoundary& a, const ScoredBoundary& b) { return a.tick < b.tick; });

    std::vector<ScoredBoundary> kept;

    for (const auto& boundary : boundaries)
    {
        // Spacing is measured from the last boundary kept, so a rejected one does not block those
        // after it.
        const bool spaced = kept.empty() || (juce::int64) boundary.tick - kept.back().tick >= minimumSpacing;
        const auto p = boundary.probability;
        const bool strongEvidence = boundary.agreement == 1 || boundary.onsetStrength >= 0.75f;

        // High probability is kept even close to its predecessor, the middle band needs the
        // spacing, and the lowest needs strong evidence too. With a spacing of 60 and a boundary
        // kept at 480, one at 520 is dropped at 0.70 but kept at 0.80.
        const bool keep = p >= 0.78f || (p >= 0.62f && p < 0.78f && spaced) || (p >= 0.52f && p < 0.62f && strongEvidence && spaced);
        if (keep)
            kept.push_back (boundary);
    }

    return kept;
}

BoundaryStageResult runBoundaryStage (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter)
{
    // At 480 ticks per quarter, groups span up to 120 ticks, candidates within 15 ticks are joined
    // and weaker boundaries need 60 ticks between them. If there are notes, the resolution must
    // not be zero, as snapping divides by it.
    const auto q4 = ticksPerQuarter / 4;
    const auto q8 = ticksPerQuarter / 8;
    const auto q32 = ticksPerQuarter / 32;

    const auto toleranceBoundaries = extractBoundaries (runTemporalTolerance (sorted, q4));
    const auto clusterBoundaries = extractBoundaries (buildClusterSegments (sorted, ticksPerQuarter));
    const auto candidates = mergeCandidates (toleranceBoundaries, clusterBoundaries, q32);

    BoundaryStageResult result;
    result.texture = measureTexture (sorted, ticksPerQuarter);
    result.scored = scoreBoundaries (sorted, candidates, toleranceBoundaries, clusterBoundaries, result.texture, ticksPerQuarter);
    // The filter works on a copy, so the result holds both the full scored list and the boundaries
    // chosen from it.
    result.kept = filterBoundaries (result.scored, q8);
    return result;
}
} // namespace MidiAlgorithms::ChordDetection
