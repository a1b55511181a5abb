/*
 * Splits a track into chord and melody notes, then derives its chord list, scale and contour.
 * Supplied chords replace detection entirely, and the two routes store chord places in different
 * units, which the length check must be told about. The scale is judged on all notes, the contour
 * on the melody notes where there are any, so the split has to come first. Snapping and scale
 * lookup are separate helpers that need no analysis.
 */
#include "algorithms/melody/MelodyPatternAnalyzer.h"

#include "algorithms/toolkit/MusicTheory.h"
#include "algorithms/toolkit/ScaleIntervals.h"
#include "algorithms/common/ParameterReader.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

using MidiAlgorithms::NoteEvent;
using Types = MelodyAnalysisTypes;

namespace
{
// The second modulo brings negative pitches into 0..11: -1 gives 11.
int pitchClassOf (int pitch) noexcept
{
    return ((pitch % 12) + 12) % 12;
}

// Rounds down to the start of the cell, also below zero: with a grid of 12, tick 25 gives 24 and
// tick -1 gives -12. The grid must be above 0.
int gridKey (int tick, int grid) noexcept
{
    return tick - (((tick % grid) + grid) % grid);
}

/** Notes by the grid cell of their start, cells in time order, notes in list order. */
std::map<int, std::vector<NoteEvent>> groupedByGrid (const std::vector<NoteEvent>& notes, int grid)
{
    std::map<int, std::vector<NoteEvent>> groups;
    for (const auto& note : notes)
        groups[gridKey (note.startTick, grid)].push_back (note);
    return groups;
}

void useSuppliedChords (Types::AnalysisResult& analysis, const std::vector<NoteEvent>& notes, int ticksPerQuarter,
                        const std::vector<Types::PrecomputedChord>& chords, double chordTempo)
{
    const auto ticksPerSecond = ParameterReader::ticksPerSecond (chordTempo, ticksPerQuarter);
    const auto toTicks = [&] (double seconds) { return ParameterReader::secondsToTicksTruncated (seconds, ticksPerSecond, ticksPerQuarter); };

    analysis.contentType = Types::chordContent;

    // The length is converted from the difference in seconds, separately from the start, so
    // truncation can make start plus length differ slightly from the converted end.
    for (const auto& chord : chords)
        analysis.chords.push_back ({ toTicks (chord.startTime), toTicks (chord.endTime - chord.startTime) });

    for (const auto& note : notes)
    {
        const auto inChord = std::any_of (chords.begin(), chords.end(), [&] (const Types::PrecomputedChord& chord)
        {
            // Only the onset counts, and the end is exclusive: a note that starts exactly where a
            // chord ends is outside it, while one that began inside and rings on belongs to it.
            return toTicks (chord.startTime) <= note.startTick && note.startTick < toTicks (chord.endTime);
        });

        (inChord ? analysis.chordNotes : analysis.melodyNotes).push_back (note);
    }

    OVLogger::getInstance()->logDebug ("MelodyVarY: Using " + juce::String ((int) chords.size()) + " precomputed chord segments");
}

void detectChords (Types::AnalysisResult& analysis, const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    auto detection = MelodyPatternAnalyzer::separateChords (notes, ticksPerQuarter);
    analysis.contentType = detection.contentType;
    analysis.melodyNotes = std::move (detection.melodyNotes);
    analysis.chordNotes = std::move (detection.chordNotes);

    if (! detection.hasChords)
        return;

    // Chord notes are gathered again into windows of two beats, so several chords struck within
    // one window become a single entry.
    for (const auto& [key, window] : groupedByGrid (analysis.chordNotes, 2 * ticksPerQuarter))
    {
        // When the fine grid does not divide the window evenly, a window edge can split a chord
        // and leave one note alone.
        if (window.size() < 2)
            continue;

        int longest = 0;
        for (const auto& note : window)
            longest = juce::jmax (longest, note.durationTicks);

        // Whole beats, cut down: at 480 ticks per quarter, window 1920 starts at beat 4, a longest
        // note of 720 gives length 1 and one of 360 gives length 0.
        analysis.chords.push_back ({ key / ticksPerQuarter, longest / ticksPerQuarter });
    }
}

// `beat` is one beat in the unit of the stored lengths: 1 for detected chords, the ticks per
// quarter for supplied ones. Without chords both flags stay false.
void flagChordLengths (Types::AnalysisResult& analysis, int beat)
{
    if (analysis.chords.empty())
        return;

    double total = 0.0;
    for (const auto& chord : analysis.chords)
        total += chord.length;

    const auto average = total / (double) analysis.chords.size();
    analysis.shortChords = average < beat;
    analysis.longChords = ! analysis.shortChords;
}

void findScale (Types::AnalysisResult& analysis, const std::vector<NoteEvent>& notes)
{
    if (notes.empty())
        return;

    std::array<double, 12> weights {};
    double total = 0.0;

    for (const auto& note : notes)
    {
        // Weighting by length lets held notes count for more than passing ones. Four notes of 120
        // ticks weigh as much as one of 480.
        weights[(size_t) pitchClassOf (note.pitch)] += note.durationTicks;
        total += note.durationTicks;
    }

    const auto estimate = MidiAlgorithms::MusicTheory::detectKeyKS (notes, 480);
    const auto first = pitchClassOf (notes.front().pitch);
    const auto last = pitchClassOf (notes.back().pitch);

    struct Candidate
    {
        int root = 0;
        juce::String scale { "Major" };
        double score = 0.0;
    };

    const auto isEstimate = [&] (const Candidate& c) { return c.root == estimate.tonic && c.scale == estimate.mode; };
    const auto endings = [&] (int root) { return (root == first ? 1 : 0) + (root == last ? 1 : 0); };

    // Ties are common, because every scale that contains all sounding pitch classes scores 1.0.
    // They are settled by the key estimate, then by the weight of the root, then by how often the
    // root opens or closes the phrase. A full tie returns false, so the candidate found first
    // stays.
    const auto preferred = [&] (const Candidate& candidate, const Candidate& best)
    {
        // Exact comparison works here because whole tick counts add up exactly in a double, so
        // candidates covering equal weight get equal scores.
        if (candidate.score != best.score)
            return candidate.score > best.score;

        if (isEstimate (candidate) != isEstimate (best))
            return isEstimate (candidate);

        if (weights[(size_t) candidate.root] != weights[(size_t) best.root])
            return weights[(size_t) candidate.root] > weights[(size_t) best.root];

        return endings (candidate.root) > endings (best.root);
    };

    Candidate best;

    for (int root = 0; root < 12; ++root)
    {
        for (const auto& [name, intervals] : MidiAlgorithms::SCALE_INTERVALS)
        {
            double inScale = 0.0;

            for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
                if (std::find (intervals.begin(), intervals.end(), (pitchClass - root + 12) % 12) != intervals.end())
                    inScale += weights[(size_t) pitchClass];

            // Notes whose lengths are all zero give a total of 0; every score is then 0 and the
            // tie rules decide.
            const Candidate candidate { root, name, total > 0.0 ? inScale / total : 0.0 };

            if (preferred (candidate, best))
                best = candidate;
        }
    }

    analysis.scaleName = best.scale;
    analysis.keyRoot = best.root;
}

int contourOf (const std::vector<NoteEvent>& notes)
{
    if (notes.size() < 2)
        return Types::level;

    const auto first = notes.front().pitch;
    const auto last = notes.back().pitch;
    const auto middle = notes[notes.size() / 2].pitch;

    // The ends are compared before the middle, so 60, 72, 65 counts as rising, not as an arch.
    // Rising needs at least 4 semitones; an arch needs its middle at least 3 above both ends.
    if (last > first + 3)
        return Types::rising;
    if (last < first - 3)
        return Types::falling;
    if (middle > first + 2 && middle > last + 2)
        return Types::arch;
    if (middle < first - 2 && middle < last - 2)
        return Types::valley;
    return Types::level;
}
} // namespace

Types::ChordDetection MelodyPatternAnalyzer::separateChords (const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    Types::ChordDetection detection;

    if (notes.empty())
        return detection;

    // At 480 ticks per quarter a cell is 12 ticks: starts 0 to 11 count as together and 12 opens
    // the next cell. The minimum of 1 keeps the grid usable below 40 ticks per quarter.
    const auto groups = groupedByGrid (notes, juce::jmax (1, ticksPerQuarter / 40));
    int chordGroups = 0;

    for (const auto& [key, group] : groups)
    {
        auto& target = group.size() >= 2 ? detection.chordNotes : detection.melodyNotes;
        target.insert (target.end(), group.begin(), group.end());

        if (group.size() >= 2)
            ++chordGroups;
    }

    const auto ratio = (double) chordGroups / (double) groups.size();
    // The share is of cells, not notes, and both limits are exclusive: 7 chord cells of 10 are
    // still mixed, 3 of 10 are melody. One chord cell is enough for `hasChords`, whatever the
    // content type.
    detection.contentType = ratio > 0.7 ? Types::chordContent : (ratio > 0.3 ? Types::mixedContent : Types::melodyContent);
    detection.hasChords = chordGroups > 0;
    return detection;
}

Types::AnalysisResult MelodyPatternAnalyzer::analyzePattern (const MidiAlgorithms::MidiPattern& pattern,
                                                             const std::vector<Types::PrecomputedChord>& suppliedChords,
                                                             double chordTempo)
{
    Types::AnalysisResult analysis;
    const auto ticksPerQuarter = juce::jmax (1, pattern.ticksPerQuarter);

    if (suppliedChords.empty())
    {
        detectChords (analysis, pattern.notes, ticksPerQuarter);
        flagChordLengths (analysis, 1);
    }
    else
    {
        useSuppliedChords (analysis, pattern.notes, ticksPerQuarter, suppliedChords, chordTempo);
        flagChordLengths (analysis, ticksPerQuarter);
    }

    findScale (analysis, pattern.notes);
    // Chord notes would blur the line, so all notes are used only when no melody note is left.
    analysis.contour = contourOf (analysis.melodyNotes.empty() ? pattern.notes : analysis.melodyNotes);
    return analysis;
}

int MelodyPatternAnalyzer::snapToScale (int pitch, const std::vector<int>& intervals, int root)
{
    if (intervals.empty())
        return pitch;

    const auto inScale = [&] (int pitchClass)
    {
        return std::any_of (intervals.begin(), intervals.end(), [&] (int interval) { return (root + interval) % 12 == pitchClass; });
    };

    const auto pitchClass = pitchClassOf (pitch);
    int nearest = 0;
    bool found = false;

    for (const auto interval : intervals)
    {
        // Gives the signed shortest way, from -6 to 5; a tone exactly half an octave away is
        // therefore reached downwards.
        auto d = (((root + interval) % 12 - pitchClass) % 12 + 12) % 12;
        if (d >= 6)
            d -= 12;

        // `found` is needed because `nearest` starts at 0, which no distance could beat. The
        // strict comparison keeps the earlier tone on a tie: 61 between intervals 0 and 2 on root
        // 0 goes to 60.
        if (! found || std::abs (d) < std::abs (nearest))
        {
            nearest = d;
            found = true;
        }
    }

    const auto snapped = pitch + nearest;

    if (snapped >= 0 && snapped <= 127)
        return snapped;

    // Out of range, the result is the lowest or highest scale tone inside 0..127, not an octave
    // shift. Pitch 130 in the scale 0 2 4 5 7 9 11 on root 0 becomes 127, whose pitch class 7 is
    // in the scale.
    if (snapped < 0)
    {
        int p = 0;
        while (p < 127 && ! inScale (p % 12))
            ++p;
        return p;
    }

    int p = 127;
    while (p > 0 && ! inScale (p % 12))
        --p;
    return p;
}

const std::vector<int>& MelodyPatternAnalyzer::scaleIntervals (const juce::String& scaleName)
{
    const auto found = MidiAlgorithms::SCALE_INTERVALS.find (scaleName);
    return found != MidiAlgorithms::SCALE_INTERVALS.end() ? found->second : MidiAlgorithms::SCALE_INTERVALS.at ("Major");
}
