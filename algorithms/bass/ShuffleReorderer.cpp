/*
 * Reorders the segments of a track and writes their notes out again as one list sorted by start.
 * Both shuffle paths keep an untouched copy of the segments, whose ticks serve as slots, and
 * permute a second copy whose segments carry their old ticks along; the rebuild step pairs the two
 * by position. The main path detects a new order by comparing labels, so these must be set
 * beforehand, while the drum path compares start order. Both advance the caller's random
 * generator.
 */
#include "algorithms/bass/ShuffleReorderer.h"

#include "settings/OVLogger.h"

#include <algorithm>
#include <map>
#include <optional>

namespace
{
using MidiAlgorithms::NoteEvent;
using Segment = ChordMelodyShuffleAlgorithm::Segment;

int endOf (const NoteEvent& note) noexcept
{
    return note.startTick + note.durationTicks;
}

// Sorting makes the signature independent of storage order, but repeated pitches count: 67, 60, 64
// gives "60,64,67", and a doubled 60 gives another text. Timing, length and velocity play no part.
juce::String signatureOf (const Segment& segment)
{
    std::vector<int> pitches;

    for (const auto& note : segment.notes)
        pitches.push_back (note.pitch);

    std::sort (pitches.begin(), pitches.end());
    juce::StringArray parts;

    for (auto pitch : pitches)
        parts.add (juce::String (pitch));

    return parts.joinIntoString (",");
}

/** "A" for the first content, "B" for the second, and on through the following code points. */
juce::String labelForIndex (int index)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + index));
}

// `working` may be one segment short because the last one is held back, so the position past its
// end is read from `end`. Exchanging two segments that share a label counts as no change.
bool sameLabels (const std::vector<Segment>& working, const Segment* end, const std::vector<Segment>& unshuffled)
{
    for (size_t i = 0; i < unshuffled.size(); ++i)
    {
        const auto& label = i < working.size() ? working[i].label : (end != nullptr ? end->label : juce::String());

        if (label != unshuffled[i].label)
            return false;
    }

    return true;
}

juce::String joinedLabels (const std::vector<Segment>& segments)
{
    juce::StringArray labels;

    for (const auto& segment : segments)
        labels.add (segment.label);

    return labels.joinIntoString (",");
}

void sortByStart (std::vector<NoteEvent>& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
}

int latestEnd (const std::vector<NoteEvent>& notes, int from)
{
    auto latest = from;

    for (const auto& note : notes)
        latest = juce::jmax (latest, endOf (note));

    return latest;
}
} // namespace

void ShuffleReorderer::labelByContent (Segments& segments)
{
    std::map<juce::String, int> labels;

    for (auto& segment : segments)
    {
        const auto signature = signatureOf (segment);
        const auto found = labels.find (signature);
        // The size before insertion is the next free index, so contents "60,64", "62,65", "60,64"
        // get 0, 1, 0 and the labels A, B, A.
        const auto index = found != labels.end() ? found->second : (int) labels.size();

        if (found == labels.end())
            labels.emplace (signature, index);

        segment.label = labelForIndex (index);
    }
}

void ShuffleReorderer::shuffleOnce (Segments& segments, MidiAlgorithms::RandomGenerator& random)
{
    for (auto k = segments.size(); k >= 2; --k)
    {
        // With k = 4 a draw of 0.6 gives j = 2, which exchanges positions 3 and 2. The clamp keeps
        // the index valid should a draw reach 1.
        const auto j = (size_t) ((double) k * random.next());
        std::swap (segments[k - 1], segments[juce::jmin (j, k - 1)]);
    }
}

ShuffleReorderer::Notes ShuffleReorderer::shuffleMainPath (const Segments& segments, bool keepEnd, int attemptLimit,
                                                           MidiAlgorithms::RandomGenerator& random)
{
    const auto unshuffled = segments;
    auto working = segments;
    std::optional<Segment> end;

    // The held-back segment takes no part in the draws and returns at the end, so of two segments
    // neither can move.
    if (keepEnd && working.size() >= 2)
    {
        end = working.back();
        working.pop_back();
    }

    auto unchanged = true;

    for (int attempt = 0; attempt < attemptLimit && unchanged; ++attempt)
    {
        if (working.size() >= 2)
            shuffleOnce (working, random);

        unchanged = sameLabels (working, end ? &*end : nullptr, unshuffled);
    }

    // When every attempt gave the old label sequence, as must happen if all segments are labelled
    // A, the first and last movable segments are exchanged without another draw.
    if (unchanged && working.size() >= 2)
        std::swap (working.front(), working.back());

    OVLogger::getInstance()->logDebug ("ChordMelodyShuffle: Shuffled order: [" + joinedLabels (working) + "]");

    if (end)
        working.push_back (*end);

    int length = 0;
    auto notes = rebuildByShiftNoScale (working, unshuffled, length);
    OVLogger::getInstance()->logDebug ("ChordMelodyShuffle: Rebuilt " + juce::String ((int) notes.size())
                                       + " events, length=" + juce::String (length) + " ticks");
    return notes;
}

ShuffleReorderer::Notes ShuffleReorderer::shuffleDrumPath (const Segments& segments, int depth, MidiAlgorithms::RandomGenerator& random)
{
    const auto unshuffled = segments;
    auto working = segments;
    const auto order = getSegmentOrder (segments);
    const auto swapChance = depth / 100.0;

    for (int attempt = 0; attempt < drumAttemptLimit; ++attempt)
    {
        for (auto k = working.size(); k >= 2; --k)
        {
            // A depth of 25 gives each position a chance of 0.25. The second draw is made only
            // when a swap is due, so the number of draws varies.
            if (random.next() < swapChance)
            {
                const auto j = (size_t) ((double) k * random.next());
                std::swap (working[k - 1], working[juce::jmin (j, k - 1)]);
            }
        }

        // An unchanged order gets another try, but after the last attempt it is accepted, as no
        // swap is forced here.
        if (getSegmentOrder (working) != order)
            break;
    }

    int length = 0;
    return rebuildWithOriginalPositions (working, unshuffled, length);
}

std::vector<int> ShuffleReorderer::getSegmentOrder (const Segments& segments)
{
    std::vector<std::pair<int, int>> starts;

    for (size_t i = 0; i < segments.size(); ++i)
        starts.emplace_back (segments[i].startTick, (int) i);

    // Pairs compare by start, then by position: starts 1920, 0, 960 give the order 1, 2, 0.
    std::sort (starts.begin(), starts.end());
    std::vector<int> order;

    for (const auto& entry : starts)
        order.push_back (entry.second);

    return order;
}

ShuffleReorderer::Notes ShuffleReorderer::rebuildByShiftNoScale (const Segments& segments, const Segments& unshuffled, int& length)
{
    Notes notes;
    int leftOut = 0;
    length = 0;

    for (size_t i = 0; i < juce::jmin (segments.size(), unshuffled.size()); ++i)
    {
        const auto& segment = segments[i];
        const auto& slot = unshuffled[i];
        // A segment starting at 960 and moved to the slot 0 to 480 has the offset -960: its note
        // at 1200 with 480 ticks starts at 240 and is cut to 240 ticks, while one at 1440 is left
        // out.
        const auto offset = slot.startTick - segment.startTick;

        for (const auto& note : segment.notes)
        {
            const auto start = note.startTick + offset;
            const auto duration = start + note.durationTicks <= slot.endTick ? note.durationTicks : juce::jmax (0, slot.endTick - start);

            if (duration <= 0)
            {
                ++leftOut;
                continue;
            }

            notes.push_back ({ note.pitch, start, duration, note.velocity, note.channel });
            length = juce::jmax (length, start + duration);
        }
    }

    if (leftOut > 0)
        OVLogger::getInstance()->logDebug ("ChordMelodyShuffle: Left out " + juce::String (leftOut)
                                           + " notes that would start past the end of their new slot");

    sortByStart (notes);
    return notes;
}

ShuffleReorderer::Notes ShuffleReorderer::rebuildWithOriginalPositions (const Segments& segments, const Segments& unshuffled, int& length)
{
    Notes notes;

    for (size_t i = 0; i < juce::jmin (segments.size(), unshuffled.size()); ++i)
    {
        const auto& slot = unshuffled[i];
        const auto& segment = segments[i];

        if (slot.notes.empty() || segment.notes.empty())
            continue;

        const auto slotContentEnd = latestEnd (slot.notes, slot.startTick);
        const auto available = juce::jmin (slot.endTick - slot.startTick, slotContentEnd - slot.startTick);
        const auto span = latestEnd (segment.notes, segment.startTick) - segment.startTick;
        // For a slot from 1920 to 3840 whose old notes end at 2880, 960 ticks are available.
        // Content spanning 1920 ticks gets the scale 0.5, so a note 480 ticks in with length 480
        // lands at 2160 with length 240. The fallback of 1 avoids dividing by a span of 0.
        const auto scale = span > 0 ? (double) available / (double) span : 1.0;

        auto byStart = segment.notes;
        sortByStart (byStart);

        for (const auto& note : byStart)
        {
            const auto start = (int) ((note.startTick - segment.startTick) * scale) + slot.startTick;
            const auto room = juce::jmax (0, slot.endTick - start);
            auto duration = (int) (note.durationTicks * scale);

            if (start + duration > slot.endTick)
                duration = room;

            // A squeezed note keeps a tick, as long as its slot has one left for it.
            duration = juce::jmax (duration, juce::jmin (1, room));

            if (duration > 0)
                notes.push_back ({ note.pitch, start, duration, note.velocity, note.channel });
        }
    }

    sortByStart (notes);
    length = 0;

    for (const auto& note : notes)
        length = juce::jmax (length, endOf (note));

    return notes;
}
