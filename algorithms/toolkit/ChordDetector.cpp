/*
 * Turns a note list into chord segments and, separately, judges whether a note list reads as
 * chords at all. Detection runs one way: notes are filtered and sorted, the boundary stage picks
 * the ticks where chords change, each span between those ticks gets a root and a quality, equal
 * neighbours are joined, and the outer ends are stretched over the whole length. The sorted notes
 * are handed by reference from step to step, and the searches by tick rely on that order. Nothing
 * is kept between calls.
 */
#include "algorithms/toolkit/ChordDetector.h"

#include "algorithms/toolkit/ChordBoundaries.h"
#include "algorithms/toolkit/ChordTemplates.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace MidiAlgorithms
{
namespace
{
using namespace ChordDetection;

constexpr float lastSpanConfidence = 0.5f;
constexpr std::array<const char*, 12> sharpNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Tick 0, the kept boundaries, and the length when it lies beyond them. */
std::vector<int> spanEdges (const std::vector<ScoredBoundary>& kept, int length)
{
    // A kept boundary at tick 0 repeats this first edge. The empty span between the two holds no
    // onset and is dropped by analyseSpan, while edges[i + 1] stays the tick of kept[i], which
    // analyseSpans counts on.
    std::vector<int> edges { 0 };
    for (const auto& boundary : kept)
        edges.push_back (boundary.tick);
    if (length > edges.back())
        edges.push_back (length);
    return edges;
}

/** A close-position triad over its third or fifth names its root, not its bass. */
int rootCandidate (const Chroma& chroma, const std::vector<const ProcessedNote*>& spanNotes, int bassPitch)
{
    const auto bassClass = bassPitch % 12;
    std::vector<int> classes;
    for (int pc = 0; pc < 12; ++pc)
        if (chroma[(size_t) pc] > 0.0f)
            classes.push_back (pc);

    int lowestAbove = -1;
    for (const auto* note : spanNotes)
        if (note->pitch > bassPitch && (lowestAbove < 0 || note->pitch < lowestAbove))
            lowestAbove = note->pitch;

    // The bass stays the root unless exactly three classes sound and the next pitch lies less than
    // a fifth above it. A bass of 40 under a next note of 60 is 20 semitones away, so it is kept.
    if (classes.size() != 3 || lowestAbove < 0 || lowestAbove - bassPitch >= 7)
        return bassClass;

    const auto has = [&] (int pc) { return chroma[(size_t) (pc % 12)] > 0.0f; };
    // For 64, 67, 72 the bass class is 4; c = 0 finds class 4 at +4 and class 7 at +7, so C is
    // returned instead of E.
    for (auto c : classes)
        if (c != bassClass && (has (c + 3) || has (c + 4)) && has (c + 7))
            return c;

    return bassClass;
}

// Takes the notes that start in [spanStart, spanEnd); one held over from an earlier span does not
// count. With no onset it returns false and leaves `segment` untouched.
bool analyseSpan (const std::vector<ProcessedNote>& sorted, int spanStart, int spanEnd, float confidence, InternalSegment& segment)
{
    const auto first = std::lower_bound (sorted.begin(), sorted.end(), spanStart,
                                         [] (const ProcessedNote& n, int t) { return n.startTick < t; });
    std::vector<const ProcessedNote*> spanNotes;
    for (auto it = first; it != sorted.end() && it->startTick < spanEnd; ++it)
        spanNotes.push_back (&*it);

    if (spanNotes.empty())
        return false;

    Chroma chroma {};
    float sum = 0.0f;
    int bassPitch = spanNotes.front()->pitch;

    for (const auto* note : spanNotes)
    {
        // A note weighs in with its full length, even past the span's end. Subtracting in double
        // avoids int overflow between distant ticks.
        const auto duration = (float) ((double) note->endTick - (double) note->startTick);
        chroma[(size_t) note->pitchClass] += duration;
        sum += duration;
        bassPitch = juce::jmin (bassPitch, note->pitch);
    }

    // The matcher expects a sum of 1. If all notes have zero length the profile stays 0, the bass
    // becomes the root and the first template, Major, wins.
    if (sum > 0.0f)
        for (auto& bin : chroma)
            bin /= sum;

    const auto root = rootCandidate (chroma, spanNotes, bassPitch);
    // The root is already settled, so as the only allowed one it leaves the matcher just the
    // quality to choose.
    const std::vector<int> onlyRoot { root };

    segment.root = root;
    segment.quality = matchTemplates (chroma, &onlyRoot, root).name;
    segment.startTick = spanStart;
    segment.endTick = spanEnd;
    segment.confidence = confidence;
    segment.notes.clear();
    for (const auto* note : spanNotes)
        segment.notes.push_back (note->pitch);
    // Must end up ascending: joinEqualNeighbours merges these lists with std::set_union, which
    // needs sorted input.
    std::sort (segment.notes.begin(), segment.notes.end());
    segment.notes.erase (std::unique (segment.notes.begin(), segment.notes.end()), segment.notes.end());
    return true;
}

std::vector<InternalSegment> analyseSpans (const std::vector<ProcessedNote>& sorted, const std::vector<ScoredBoundary>& kept, int length)
{
    const auto edges = spanEdges (kept, length);
    std::vector<InternalSegment> segments;

    for (size_t i = 0; i + 1 < edges.size(); ++i)
    {
        // A span carries the probability of the boundary that closes it. With boundaries at 0 and
        // 960 and a length of 1920, the span 0-960 takes the second boundary's value, and
        // 960-1920, closed by the length, takes 0.5.
        const auto confidence = i < kept.size() ? kept[i].probability : lastSpanConfidence;
        InternalSegment segment;
        if (analyseSpan (sorted, edges[i], edges[i + 1], confidence, segment))
            segments.push_back (std::move (segment));
    }

    return segments;
}

int onsetsNear (const std::vector<ProcessedNote>& sorted, int tick, int distance)
{
    // Both ends of the range count; 64-bit sums keep the tick plus or minus the distance from
    // overflowing.
    const auto first = std::lower_bound (sorted.begin(), sorted.end(), (juce::int64) tick - distance,
                                         [] (const ProcessedNote& n, juce::int64 t) { return n.startTick < t; });
    int count = 0;
    for (auto it = first; it != sorted.end() && (juce::int64) it->startTick <= (juce::int64) tick + distance; ++it)
        ++count;
    return count;
}

bool joinsSustained (const InternalSegment& current, const InternalSegment& next, const std::vector<ProcessedNote>& sorted,
                     const NoteTexture& texture, int ppq)
{
    // The gap is measured against an eighth of a quarter note: at 480 ticks per quarter that is
    // 60, so a gap of 11 ticks gives 0.18 and passes below, while 12 gives 0.2 and does not.
    const auto gapStrength = juce::jmin ((float) (((double) next.startTick - current.endTick) / (ppq * 0.125)), 1.0f);
    const auto k = onsetsNear (sorted, next.startTick, ppq / 32);
    // The share of a typical chord struck at the change. With a median polyphony of 4, one onset
    // gives 0.25 and still allows a join; two give 0.5 and prevent it.
    const auto onsetStrength = texture.medianPolyphony > 0.0f ? juce::jmin ((float) k / texture.medianPolyphony, 1.0f)
                                                              : (k > 0 ? 1.0f : 0.0f);
    return juce::jmin (current.confidence, next.confidence) < 0.55f && gapStrength < 0.2f && onsetStrength < 0.45f;
}

std::vector<InternalSegment> joinEqualNeighbours (std::vector<InternalSegment> segments, const std::vector<ProcessedNote>& sorted,
                                                  const NoteTexture& texture, int ppq)
{
    std::vector<InternalSegment> joined;
    if (segments.empty())
        return joined;

    auto current = std::move (segments.front());

    for (size_t i = 1; i < segments.size(); ++i)
    {
        auto& next = segments[i];
        const bool same = current.root == next.root && std::strcmp (current.quality, next.quality) == 0;

        // In staccato texture equal chords join across a gap of any size; otherwise the change
        // between them has to be weak on all three measures.
        if (same && (texture.isStaccato || joinsSustained (current, next, sorted, texture, ppq)))
        {
            // The joined segment keeps the first one's confidence, which then also counts when the
            // following segment is tested.
            current.endTick = next.endTick;
            std::vector<int> pitches;
            std::set_union (current.notes.begin(), current.notes.end(), next.notes.begin(), next.notes.end(), std::back_inserter (pitches));
            current.notes = std::move (pitches);
        }
        else
        {
            joined.push_back (std::move (current));
            current = std::move (next);
        }
    }

    joined.push_back (std::move (current));
    return joined;
}

/** Written to a stream, which grows its buffer geometrically: a juce::String grows by exactly
    each piece appended, so a line of every chord of a long input would cost its length squared. */
juce::String describe (const std::vector<ChordSegment>& segments, const NoteTexture& texture)
{
    juce::MemoryOutputStream line;
    line << "[ChordDetector] " << (int) segments.size() << " segments ("
         << (texture.isStaccato ? "staccato" : "sustained") << ", D/G=" << juce::String (texture.durationToGapRatio, 2) << "):";

    for (const auto& s : segments)
        line << " " << sharpNames[(size_t) s.root] << s.quality << "(" << s.startTick << "-" << s.endTick
             << " c=" << juce::String (s.confidence, 2) << ")";

    return line.toUTF8();
}
} // namespace

std::vector<ChordSegment> ChordDetector::detect (const std::vector<NoteEvent>& notes, int ticksPerQuarter, int lengthTicks, int)
{
    const auto sorted = toProcessedNotes (notes);
    // Counted after pitches outside 0 to 127 are gone, so two notes of which one is dropped also
    // give an empty list.
    if (sorted.size() < 2 || ticksPerQuarter < 1)
        return {};

    auto length = lengthTicks;
    if (length <= 0)
        for (const auto& note : sorted)
            length = juce::jmax (length, note.endTick);

    const auto stage = runBoundaryStage (sorted, ticksPerQuarter);
    auto segments = joinEqualNeighbours (analyseSpans (sorted, stage.kept, length), sorted, stage.texture, ticksPerQuarter);

    // Only the outer ends move. A gap left between two segments by a span without onsets stays as
    // it is.
    if (! segments.empty())
    {
        segments.front().startTick = 0;
        // A length short of the last chord's start would turn the segment around.
        if (length > segments.back().startTick)
            segments.back().endTick = length;
    }

    std::vector<ChordSegment> result;
    result.reserve (segments.size());
    for (auto& s : segments)
        result.push_back ({ s.root, juce::String (s.quality), s.startTick, s.endTick, std::move (s.notes), s.confidence });

    OVLogger::getInstance()->logDebug (describe (result, stage.texture));
    return result;
}

bool ChordDetector::isChordProgression (const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    if (notes.empty())
        return false;

    std::vector<int> starts;
    starts.reserve (notes.size());
    for (const auto& note : notes)
        starts.push_back (note.startTick);
    std::sort (starts.begin(), starts.end());

    // Measured from the group's first onset, not the previous one: at 480 ticks per quarter the
    // window is 60, so onsets 0, 50 and 100 form the groups {0, 50} and {100}.
    const auto window = (juce::int64) (ticksPerQuarter / 8);
    int groups = 0, chords = 0;
    size_t groupStart = 0;

    // Runs one step past the last onset so that the final group is closed and counted too.
    for (size_t i = 1; i <= starts.size(); ++i)
    {
        if (i < starts.size() && (juce::int64) starts[i] - starts[groupStart] <= window)
            continue;

        // Two groups of two notes give one chord in two groups, exactly 0.5, and so false; with
        // three notes in the last group the share is 1.
        const auto needed = i == starts.size() ? 3u : 2u;
        ++groups;
        if (i - groupStart >= needed)
            ++chords;
        groupStart = i;
    }

    return groups > 0 && (double) chords / (double) groups > 0.5;
}
} // namespace MidiAlgorithms
