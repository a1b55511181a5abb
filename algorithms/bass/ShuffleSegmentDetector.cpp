/*
 * Cuts a track's notes into segments that can be reordered, and chooses which way of cutting
 * applies. In automatic mode the drum test comes first; after that supplied chords win over the
 * mode, and only without them are bars, chords or phrases sought in the notes themselves. Those
 * cuts work on a copy sorted by start, because they compare a note with its predecessor or with
 * the group being built. Supplied chords are instead converted from seconds to ticks and
 * intersected with the notes, so one note may be split between segments.
 */
#include "algorithms/bass/ShuffleSegmentDetector.h"

#include "settings/OVLogger.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/bass/ShuffleDrumNotes.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace
{
using MidiAlgorithms::NoteEvent;
using Segment = ChordMelodyShuffleAlgorithm::Segment;

constexpr int closeOnsetTicks = 25;
constexpr int drumTestMaximumPitches = 6;
constexpr double drumTestShortShare = 0.6;
constexpr double drumTestDrumShare = 0.5;
constexpr double chordTestCloseShare = 0.3;

int endOf (const NoteEvent& note) noexcept
{
    return note.startTick + note.durationTicks;
}

// The lower limit of 1 keeps the division in groupByBar valid when the resolution is 0.
int barLength (int ticksPerQuarter) noexcept
{
    return juce::jmax (1, 4 * ticksPerQuarter);
}

/** Consecutive sorted notes of the same bar as one segment each; `fullBars` gives the segment the
    bar's span, otherwise it runs from its first note's start to its last note's end. */
std::vector<Segment> groupByBar (const std::vector<NoteEvent>& sorted, int ticksPerQuarter, bool fullBars)
{
    std::vector<Segment> segments;
    const auto bar = barLength (ticksPerQuarter);
    int currentBar = 0;

    for (const auto& note : sorted)
    {
        // At 480 ticks per quarter a bar has 1920 ticks, so a note at 2000 falls into bar 1, which
        // spans 1920 to 3840. Bars in which no note starts produce no segment, and unsorted input
        // could open the same bar twice.
        const auto noteBar = note.startTick / bar;

        if (segments.empty() || noteBar != currentBar)
        {
            currentBar = noteBar;
            Segment segment;
            segment.startTick = fullBars ? noteBar * bar : note.startTick;
            segment.endTick = fullBars ? (noteBar + 1) * bar : endOf (note);
            segments.push_back (segment);
        }

        segments.back().notes.push_back (note);

        if (! fullBars)
            segments.back().endTick = endOf (note);
    }

    return segments;
}

/** The piece of `note` that sounds inside [start, end), or nothing. */
bool pieceInside (const NoteEvent& note, int start, int end, NoteEvent& piece)
{
    piece = note;

    if (note.startTick >= start && note.startTick < end)
    {
        if (endOf (note) > end)
            piece.durationTicks = end - note.startTick;
    }
    else if (note.startTick < start && endOf (note) > start)
    {
        // A note held over from before the range keeps only the part inside: for 960 to 1920, a
        // note at 480 with 960 ticks becomes one at 960 with 480.
        piece.startTick = start;
        piece.durationTicks = juce::jmin (endOf (note), end) - start;
    }
    else
    {
        return false;
    }

    return piece.durationTicks > 0;
}

/** The chord-segmentation state: the group being gathered, single notes waiting for a chord,
    and the segments made so far. */
struct ChordGrouping
{
    std::vector<NoteEvent> group;
    int groupStart = 0;
    std::vector<NoteEvent> pending;
    std::vector<Segment> segments;

    // Closes the gathered group. A single note is no chord, so it waits in `pending` until a group
    // of two or more is closed; the waiting notes then go to the segment before that group or, if
    // there is none, to the front of the new segment, which starts earlier to include them. On an
    // empty group the call changes nothing.
    void flush()
    {
        if (group.size() < 2)
        {
            pending.insert (pending.end(), group.begin(), group.end());
            group.clear();
            return;
        }

        Segment segment;
        segment.startTick = groupStart;
        segment.notes = group;

        if (! pending.empty())
        {
            if (segments.empty())
            {
                segment.notes.insert (segment.notes.begin(), pending.begin(), pending.end());
                segment.startTick = juce::jmin (groupStart, pending.front().startTick);
            }
            else
            {
                auto& last = segments.back().notes;
                last.insert (last.end(), pending.begin(), pending.end());
            }

            pending.clear();
        }

        segments.push_back (std::move (segment));
        group.clear();
    }
};
} // namespace

ShuffleSegmentDetector::Notes ShuffleSegmentDetector::sortedByStart (const Notes& notes)
{
    auto sorted = notes;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
    return sorted;
}

bool ShuffleSegmentDetector::isDrumLoop (const Notes& notes, int ticksPerQuarter)
{
    if (notes.empty())
        return false;

    std::set<int> pitches;
    int drums = 0, shortNotes = 0;

    for (const auto& note : notes)
    {
        pitches.insert (note.pitch);
        drums += ShuffleDrumNotes::contains (note.pitch) ? 1 : 0;
        shortNotes += note.durationTicks < ticksPerQuarter ? 1 : 0;
    }

    const auto count = (double) notes.size();
    // The pitch limit is inclusive, the shares are exclusive: of 10 notes, 6 short ones give 0.6
    // and fail while 7 pass, and 5 drum sounds fail while 6 pass.
    return (int) pitches.size() <= drumTestMaximumPitches && shortNotes / count > drumTestShortShare
           && drums / count > drumTestDrumShare;
}

bool ShuffleSegmentDetector::looksLikeChords (const Notes& notes)
{
    if (notes.size() < 2)
        return false;

    const auto sorted = sortedByStart (notes);
    int close = 0;

    for (size_t i = 1; i < sorted.size(); ++i)
        close += (sorted[i].startTick - sorted[i - 1].startTick) < closeOnsetTicks ? 1 : 0;

    // Starts 0, 10, 480, 960 have one close pair out of three, a share of 0.33, which passes as
    // chords.
    return (double) close / (double) (sorted.size() - 1) > chordTestCloseShare;
}

ShuffleSegmentDetector::Plan ShuffleSegmentDetector::plan (const Notes& notes, int ticksPerQuarter, const ChordMelodyShuffleAlgorithm::Settings& settings)
{
    Plan result;

    // This test precedes the supplied chords, so in automatic mode a drum loop is cut into bars
    // even when chords were given. `kind` stays empty on this path.
    if (settings.mode == ChordMelodyShuffleAlgorithm::automaticMode && isDrumLoop (notes, ticksPerQuarter))
    {
        result.drumPath = true;
        result.segments = detectDrumSegments (notes, ticksPerQuarter);
        mergeTinySegments (result.segments, ticksPerQuarter);
        return result;
    }

    if (! settings.precomputedChords.empty())
    {
        result.fromChords = true;
        result.kind = "chords";
        result.segments = segmentsFromChords (notes, ticksPerQuarter, settings.precomputedChords, settings.chordTempo, result.uncoveredNotes);
        return result;
    }

    auto mode = settings.mode;

    if (mode == ChordMelodyShuffleAlgorithm::automaticMode)
        mode = notes.size() >= 2 && looksLikeChords (notes) ? ChordMelodyShuffleAlgorithm::chordsMode
                                                            : ChordMelodyShuffleAlgorithm::phrasesMode;

    switch (mode)
    {
        case ChordMelodyShuffleAlgorithm::barsMode:
            result.kind = "bars";
            result.segments = detectDrumSegments (notes, ticksPerQuarter);
            break;
        case ChordMelodyShuffleAlgorithm::chordsMode:
            result.kind = "chords";
            result.segments = detectChordSegments (notes, ticksPerQuarter);
            break;
        // Any value other than bars or chords is treated as phrases.
        default:
            result.kind = "phrases";
            result.segments = detectPhraseSegments (notes, ticksPerQuarter);
            break;
    }

    return result;
}

ShuffleSegmentDetector::Segments ShuffleSegmentDetector::detectDrumSegments (const Notes& notes, int ticksPerQuarter)
{
    return groupByBar (sortedByStart (notes), ticksPerQuarter, true);
}

ShuffleSegmentDetector::Segments ShuffleSegmentDetector::detectChordSegments (const Notes& notes, int ticksPerQuarter)
{
    ChordGrouping grouping;
    // The window is measured from the first note of the group, not from the previous note. At 480
    // ticks per quarter it is 120 ticks, so of the starts 0, 100 and 130 the last opens a new
    // group although it follows 100 closely.
    const auto window = ticksPerQuarter / 4;

    for (const auto& note : sortedByStart (notes))
    {
        if (grouping.group.empty())
        {
            grouping.group.push_back (note);
            grouping.groupStart = note.startTick;
        }
        else if (note.startTick - grouping.groupStart <= window)
        {
            grouping.group.push_back (note);
        }
        else
        {
            grouping.flush();
            grouping.group.push_back (note);
            grouping.groupStart = note.startTick;
        }
    }

    // The loop closes a group only when a later note falls outside it, so the last one is closed
    // here.
    grouping.flush();
    auto& segments = grouping.segments;

    // Single notes after the last chord are still waiting. They join that chord, or form one
    // segment if the track had no chord at all, so that none is lost.
    if (! grouping.pending.empty())
    {
        if (! segments.empty())
        {
            auto& last = segments.back().notes;
            last.insert (last.end(), grouping.pending.begin(), grouping.pending.end());
        }
        else
        {
            Segment segment;
            segment.startTick = grouping.pending.front().startTick;
            segment.notes = grouping.pending;
            segments.push_back (std::move (segment));
        }
    }

    // Ends can be set only now, since a segment ends where the next one starts. The last has no
    // successor and runs to its latest note end, which need not belong to the note that started
    // last.
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i + 1 < segments.size())
        {
            segments[i].endTick = segments[i + 1].startTick;
            continue;
        }

        auto end = segments[i].startTick;
        for (const auto& note : segments[i].notes)
            end = juce::jmax (end, endOf (note));
        segments[i].endTick = end;
    }

    return segments;
}

ShuffleSegmentDetector::Segments ShuffleSegmentDetector::detectPhraseSegments (const Notes& notes, int ticksPerQuarter)
{
    if (notes.empty())
        return {};

    const auto sorted = sortedByStart (notes);

    if (sorted.size() < 4)
    {
        Segment segment;
        segment.startTick = sorted.front().startTick;
        segment.endTick = endOf (sorted.back());
        segment.notes = sorted;
        return { segment };
    }

    juce::int64 gapSum = 0;
    int largestGap = 0;

    for (size_t i = 1; i < sorted.size(); ++i)
    {
        const auto gap = sorted[i].startTick - sorted[i - 1].startTick;
        gapSum += gap;
        largestGap = juce::jmax (largestGap, gap);
    }

    const auto mean = (double) gapSum / (double) (sorted.size() - 1);
    int threshold;

    // At 480 ticks per quarter, starts 0, 240, 480, 720, 2880 have a mean gap of 720 and a largest
    // gap of 2160, longer than a bar of 1920. The threshold is then 1080, and a new phrase begins
    // at 2880.
    if (largestGap > barLength (ticksPerQuarter))
        threshold = juce::jmax ((int) (1.5 * mean), ticksPerQuarter);
    else if (mean >= ticksPerQuarter / 2)
        threshold = juce::jmax ((int) (2.0 * mean), ticksPerQuarter / 2);
    else
        threshold = (int) (2.5 * mean);

    Segments segments;
    Segment phrase;
    phrase.startTick = sorted.front().startTick;
    phrase.notes.push_back (sorted.front());

    for (size_t i = 1; i < sorted.size(); ++i)
    {
        if (sorted[i].startTick - sorted[i - 1].startTick > threshold)
        {
            phrase.endTick = sorted[i].startTick;
            segments.push_back (phrase);
            phrase = {};
            phrase.startTick = sorted[i].startTick;
        }

        phrase.notes.push_back (sorted[i]);
    }

    phrase.endTick = endOf (phrase.notes.back());
    segments.push_back (phrase);

    // Evenly spaced notes have no gap above a multiple of their own mean, so no split occurs and
    // bars are used, each running only from its first note to the end of its last.
    if (segments.size() < 2)
        return groupByBar (sorted, ticksPerQuarter, false);

    return segments;
}

void ShuffleSegmentDetector::mergeTinySegments (Segments& segments, int ticksPerQuarter)
{
    // At 480 ticks per quarter the limit is 60 ticks. A merged segment keeps the label of the
    // neighbour that takes the notes.
    const auto limit = ticksPerQuarter / 8;
    size_t i = 0;

    while (i < segments.size())
    {
        // A lone segment stays whatever its length, as it has no neighbour. The size check also
        // guarantees a predecessor at i - 1 in the last branch below.
        if (segments.size() < 2 || segments[i].endTick - segments[i].startTick >= limit)
        {
            ++i;
            continue;
        }

        // The successor takes over the notes and the earlier start: 0 to 40 and 40 to 960 become 0
        // to 960. The index stays, so the grown segment is measured next.
        if (i + 1 < segments.size())
        {
            auto& next = segments[i + 1];
            next.notes.insert (next.notes.begin(), segments[i].notes.begin(), segments[i].notes.end());
            next.startTick = segments[i].startTick;
            segments.erase (segments.begin() + (std::ptrdiff_t) i);
        }
        else
        {
            auto& previous = segments[i - 1];
            previous.notes.insert (previous.notes.end(), segments[i].notes.begin(), segments[i].notes.end());
            previous.endTick = segments[i].endTick;
            segments.erase (segments.begin() + (std::ptrdiff_t) i);
            --i;
        }
    }
}

ShuffleSegmentDetector::Segments ShuffleSegmentDetector::segmentsFromChords (const Notes& notes,
                                                                             int ticksPerQuarter,
                                                                             const std::vector<ChordMelodyShuffleAlgorithm::PrecomputedChord>& chords,
                                                                             double chordTempo,
                                                                             Notes& uncovered)
{
    struct Span
    {
        int start, end;
        juce::String label;
    };

    const auto ticksPerSecond = ParameterReader::ticksPerSecond (chordTempo, ticksPerQuarter);
    std::vector<Span> spans;

    for (size_t k = 0; k < chords.size(); ++k)
    {
        const auto& chord = chords[k];
        const auto start = ParameterReader::secondsToTicksRounded (chord.startTime, ticksPerSecond, ticksPerQuarter);
        const auto end = ParameterReader::secondsToTicksRounded (chord.endTime, ticksPerSecond, ticksPerQuarter);

        // Chords that round to no ticks are dropped. The label uses the position in the supplied
        // list, so equal chords still get different labels, and sorting the spans does not alter
        // them.
        if (start < end)
            spans.push_back ({ start, end, juce::String (chord.root) + chord.type + "_" + juce::String ((int) k) });
    }

    // Overlapping chords would hand one note to two segments and double it in the result.
    std::stable_sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.start < b.start; });

    for (size_t k = 1; k < spans.size(); ++k)
        spans[k].start = juce::jmax (spans[k].start, spans[k - 1].end);

    Segments segments;
    std::vector<bool> covered (notes.size(), false);

    for (const auto& span : spans)
    {
        if (span.start >= span.end)
            continue;

        Segment segment;
        segment.startTick = span.start;
        segment.endTick = span.end;
        segment.label = span.label;

        // Each note is tried against the span, so the input need not be sorted, and a note held
        // across a chord change gives a piece to both chords.
        for (size_t n = 0; n < notes.size(); ++n)
        {
            NoteEvent piece;

            if (pieceInside (notes[n], span.start, span.end, piece))
            {
                segment.notes.push_back (piece);
                covered[n] = true;
            }
        }

        if (! segment.notes.empty())
            segments.push_back (std::move (segment));
    }

    mergeTinySegments (segments, ticksPerQuarter);
    segments.erase (std::remove_if (segments.begin(), segments.end(),
                                    [] (const Segment& s) { return s.notes.empty() || s.endTick <= s.startTick; }),
                    segments.end());

    // Notes that no span touched are appended whole, in input order.
    for (size_t n = 0; n < notes.size(); ++n)
        if (! covered[n])
            uncovered.push_back (notes[n]);

    OVLogger::getInstance()->logDebug ("Shuffle: Using " + juce::String ((int) segments.size()) + " precomputed chord segments");
    return segments;
}
