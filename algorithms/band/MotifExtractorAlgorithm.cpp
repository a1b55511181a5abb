/*
 * Reads a phrase, reduces it to the highest note of each onset, and groups equal runs of pitch
 * steps and onset gaps into motifs that occur at least twice. The ranked motifs are cut to those
 * near the best score, shuffled, and the first two become A and B of a four-statement plan that is
 * repeated and trimmed to the target length. Motifs hold positions in the note list rather than
 * notes, so the list must be sorted before the search and passed unchanged to the arranging step.
 * The generator affects nothing but the shuffle, so variations differ just by which motifs are
 * picked and in which role.
 */
#include "algorithms/band/MotifExtractorAlgorithm.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/band/BandParameters.h"
#include "algorithms/band/BandTrackFiles.h"
#include "algorithms/common/VariantRunner.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace
{
const juce::Identifier arrangementKey ("arrangement"), maxLengthKey ("maxMotifLength"), minLengthKey ("minMotifLength"),
    loopDurationKey ("loopDurationSeconds"), numBarsKey ("numBars");

using Motif = MotifExtractorAlgorithm::MotifPattern;
using Notes = std::vector<MidiAlgorithms::NoteEvent>;

// The melody line the search runs on: one note per onset, in ascending order, so neighbours here
// may lie several places apart in the note list when chords stand between them.
struct TopLine
{
    std::vector<int> positions; ///< in the sorted note list
};

/** The highest note of every onset, the first met on a tie, for at most `limit` onsets. */
TopLine topLineOf (const Notes& notes, int limit)
{
    TopLine line;

    // Each pass consumes a whole group of notes with equal start, which works only if the list is
    // sorted by start. The limit therefore counts onsets, not notes: a triad uses up one place.
    for (size_t i = 0; i < notes.size() && (int) line.positions.size() < limit;)
    {
        auto best = i;
        auto j = i + 1;

        for (; j < notes.size() && notes[j].startTick == notes[i].startTick; ++j)
            if (notes[j].pitch > notes[best].pitch)
                best = j;

        line.positions.push_back ((int) best);
        i = j;
    }

    return line;
}

/** Windows that are equal up to transposition and the quantisation grid share one key. */
struct WindowKey
{
    // Both lists have one value per interval, so a window of n intervals spans n + 1 notes.
    std::vector<int> intervals, rhythm;

    juce::String text() const
    {
        // Steps 2, -2 with gaps 480, 240 give "P:2,-2_R:480,240". The separators keep values
        // apart, so windows of different sizes cannot collide.
        juce::StringArray p, r;
        for (auto v : intervals) p.add (juce::String (v));
        for (auto v : rhythm) r.add (juce::String (v));
        return "P:" + p.joinIntoString (",") + "_R:" + r.joinIntoString (",");
    }
};

// Rounds a gap to the nearest multiple of the grid so that slightly uneven playing still matches:
// with a grid of 60, a gap of 250 becomes 240. A grid of 0 or less leaves the gap exact.
int quantised (int gap, int grid)
{
    if (grid <= 0)
        return gap;

    return (int) std::round ((double) gap / grid) * grid;
}

// The size test comes first and keeps the comparison from running past the end of the outer list.
bool containsAt (const std::vector<int>& outer, const std::vector<int>& inner, size_t at)
{
    return at + inner.size() <= outer.size() && std::equal (inner.begin(), inner.end(), outer.begin() + (std::ptrdiff_t) at);
}

/** P's intervals and rhythm appear in Q's as one run starting at the same position. */
bool subsumes (const Motif& q, const Motif& p)
{
    // A shorter motif is redundant only if the longer one occurs at least as often. Three
    // occurrences of P against two of Q keep P, since it also appears outside Q.
    if (q.length <= p.length || q.occurrenceCount < p.occurrenceCount)
        return false;

    for (size_t at = 0; at + p.intervals.size() <= q.intervals.size(); ++at)
        if (containsAt (q.intervals, p.intervals, at) && containsAt (q.rhythm, p.rhythm, at))
            return true;

    return false;
}

// Takes the opening notes of the sorted list as they stand, chord tones included, with exact gaps.
// The empty index list of its occurrence tells rebuildMotifEvents to read consecutive notes
// instead of top-line positions.
Motif fallbackMotif (const Notes& notes)
{
    const auto n = (int) notes.size();
    // Below 10 notes the motif takes up to 4; from there on half the list, at most 8. So 12 notes
    // give 6, and 20 give 8.
    const auto length = juce::jmin (n, n < 10 ? 4 : juce::jmin (n / 2, 8));
    Motif motif;

    for (int k = 0; k + 1 < length; ++k)
    {
        motif.intervals.push_back (notes[(size_t) k + 1].pitch - notes[(size_t) k].pitch);
        motif.rhythm.push_back (notes[(size_t) k + 1].startTick - notes[(size_t) k].startTick);
    }

    motif.length = length;
    motif.occurrenceCount = 1;
    motif.coverage = length;
    motif.score = 0;

    if (n > 0)
        motif.occurrences.push_back ({ 0, notes.front().startTick, notes.front().pitch, {} });

    return motif;
}

// Collects each window of the top line under its key, then keeps the keys that have at least two
// occurrences without overlap. The caller must make sure that the shortest length is at least 1
// and the longest at most one less than the number of top-line notes.
std::vector<Motif> candidatesOf (const Notes& notes, const TopLine& line, int shortest, int longest, int grid)
{
    const auto m = (int) line.positions.size();
    std::vector<int> intervals, gaps;

    for (int k = 0; k + 1 < m; ++k)
    {
        const auto& a = notes[(size_t) line.positions[(size_t) k]];
        const auto& b = notes[(size_t) line.positions[(size_t) k + 1]];
        intervals.push_back (b.pitch - a.pitch);
        gaps.push_back (b.startTick - a.startTick);
    }

    // An ordered map gives the candidates a repeatable order, which later settles complete ties in
    // the ranking.
    std::map<juce::String, std::pair<WindowKey, std::vector<Motif::Occurrence>>> windows;

    for (int n = shortest; n <= longest; ++n)
    {
        // A line of m notes has m - 1 intervals, so with m = 6 and n = 3 the windows start at 0, 1
        // and 2.
        for (int s = 0; s <= (m - 1) - n; ++s)
        {
            WindowKey key;
            key.intervals.assign (intervals.begin() + s, intervals.begin() + s + n);

            // Only the gaps in the key are quantised. The occurrence keeps its real start tick,
            // and the rebuilt notes keep their original timing.
            for (int k = 0; k < n; ++k)
                key.rhythm.push_back (quantised (gaps[(size_t) (s + k)], grid));

            const auto& first = notes[(size_t) line.positions[(size_t) s]];
            auto& entry = windows[key.text()];
            entry.first = key;
            entry.second.push_back ({ s, first.startTick, first.pitch, {} });
        }
    }

    std::vector<Motif> candidates;

    for (auto& [text, entry] : windows)
    {
        auto& [key, occurrences] = entry;

        // A run on one repeated pitch has no melodic shape and would otherwise score highly in
        // static passages.
        if (std::all_of (key.intervals.begin(), key.intervals.end(), [] (int v) { return v == 0; }))
            continue;

        const auto length = (int) key.intervals.size() + 1;
        std::stable_sort (occurrences.begin(), occurrences.end(), [] (const auto& a, const auto& b)
        {
            return a.startIndex != b.startIndex ? a.startIndex < b.startIndex : a.startTick < b.startTick;
        });

        // Accepts occurrences greedily from the earliest. The test covers notes, not intervals, so
        // two occurrences may not even share a boundary note: with length 4 and starts 0, 3 and 4,
        // the one at 3 is refused and 0 and 4 remain.
        std::vector<Motif::Occurrence> accepted;

        for (const auto& occurrence : occurrences)
        {
            const auto overlaps = std::any_of (accepted.begin(), accepted.end(), [&] (const auto& other)
            {
                return occurrence.startIndex < other.startIndex + length && other.startIndex < occurrence.startIndex + length;
            });

            if (! overlaps)
                accepted.push_back (occurrence);
        }

        if (accepted.size() < 2)
            continue;

        // Translates top-line positions into positions in the full note list, which is what
        // rebuildMotifEvents needs to find the chord tones under each note.
        for (auto& occurrence : accepted)
            for (int k = 0; k < length; ++k)
                occurrence.noteIndices.push_back (line.positions[(size_t) (occurrence.startIndex + k)]);

        Motif motif;
        motif.intervals = key.intervals;
        motif.rhythm = key.rhythm;
        motif.length = length;
        motif.occurrenceCount = (int) accepted.size();
        motif.coverage = length * motif.occurrenceCount;
        // The first occurrence earns nothing, so the score measures repeated material: three
        // occurrences of 4 notes cover 12 and score 8.
        motif.score = (motif.occurrenceCount - 1) * length;
        motif.occurrences = std::move (accepted);
        candidates.push_back (std::move (motif));
    }

    return candidates;
}

// Occurrences are stored in ascending order, so the front one is the earliest.
int firstTick (const Motif& motif)
{
    return motif.occurrences.empty() ? 0 : motif.occurrences.front().startTick;
}

// The gaps reach only to the last note's onset, so a quarter is added as room for that note: gaps
// 480, 480 and 240 at 480 ticks per quarter give 1680. The lower bound keeps the repeat step in
// arrange positive; the upper one lets the latest of four statement starts, three lengths in,
// still fit an int.
int statementLength (const Motif& motif, int ticksPerQuarter)
{
    const auto span = std::accumulate (motif.rhythm.begin(), motif.rhythm.end(), (juce::int64) 0);
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max() / 4, span + ticksPerQuarter);
}

// One placement of a motif in the plan. It points into the caller's motif list, so it must not
// outlive the arrange call; the tick is 64-bit because it is a sum of statement lengths.
struct Statement
{
    const Motif* motif;
    int pitch;
    juce::int64 tick;
};

} // namespace

MotifExtractorAlgorithm::MotifParams MotifExtractorAlgorithm::readParams (const juce::var& values)
{
    MotifParams params;
    params.arrangement = BandParameters::text (values, arrangementKey, params.arrangement);
    params.maxMotifLength = BandParameters::integer (values, maxLengthKey, params.maxMotifLength);
    params.minMotifLength = BandParameters::integer (values, minLengthKey, params.minMotifLength);

    // Guarded so that an absent value leaves the default in place.
    if (BandParameters::has (values, loopDurationKey))
        params.loopDurationSeconds = (double) values[loopDurationKey];

    params.numBars = BandParameters::clampBars (BandParameters::integer (values, numBarsKey, 0));
    return params;
}

std::vector<BaseAlgorithm::Result> MotifExtractorAlgorithm::process (const juce::File& inputMidiFile,
                                                                     const juce::File& outputDir,
                                                                     const Parameters& params,
                                                                     int variationCount)
{
    const auto motifParams = readParams (params.values);

    OVLogger::getInstance()->logDebug ("MotifExtractor: Processing " + inputMidiFile.getFileName() + " arrangement=" + motifParams.arrangement
                                       + " minLength=" + juce::String (motifParams.minMotifLength) + " maxLength="
                                       + juce::String (motifParams.maxMotifLength) + " variations=" + juce::String (variationCount));

    return VariantRunner::runClockSeededVariants (inputMidiFile, getFileTag(), variationCount, [&] (int i, MidiAlgorithms::RandomGenerator& generator)
    {
        auto result = VariantRunner::guarded ({}, { "Exception: ", {} }, [&]
        {
            return processMotifExtractor (inputMidiFile, outputDir, motifParams, generator);
        });

        // A single result keeps the label set on a successful write. With several, the numbered
        // label replaces it, on failed results too.
        if (variationCount != 1)
            result.variantLabel = "Motif" + juce::String (i + 1);

        return result;
    });
}

std::vector<MotifExtractorAlgorithm::MotifPattern> MotifExtractorAlgorithm::extractMotifs (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                           int minLength,
                                                                                           int maxLength,
                                                                                           int ticksPerQuarter)
{
    // Onsets past the limit are never searched, so a long phrase is judged by its opening part.
    const auto line = topLineOf (notes, maxTopLineNotes);
    const auto m = (int) line.positions.size();
    const auto shortest = juce::jmax (1, minLength);
    // The longest window is bound by the request, by the m - 1 intervals that exist and by the
    // fixed search limit. If the minimum exceeds it, no search takes place and the fallback is
    // used.
    const auto longest = juce::jmin (maxLength, m - 1, longestSearchedMotif);
    std::vector<Motif> candidates;

    // Six notes can still be fewer than six onsets when some form chords, so the count is tested
    // again here. The grid is a thirty-second note, 60 ticks at 480 per quarter; below 8 ticks per
    // quarter it would be zero, and gaps are compared exactly.
    if (m >= 6 && shortest <= longest)
        candidates = candidatesOf (notes, line, shortest, longest, ticksPerQuarter >= 8 ? ticksPerQuarter / 8 : 0);

    std::vector<Motif> survivors;

    // Testing against all candidates, not just survivors, makes the outcome independent of their
    // order: if Q is itself contained in a longer R, then R contains P as well.
    for (const auto& p : candidates)
        if (std::none_of (candidates.begin(), candidates.end(), [&] (const Motif& q) { return &q != &p && subsumes (q, p); }))
            survivors.push_back (p);

    // Highest score first, then widest coverage, then earliest appearance. processMotifExtractor
    // relies on the descending scores when it cuts the list.
    std::stable_sort (survivors.begin(), survivors.end(), [] (const Motif& a, const Motif& b)
    {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.coverage != b.coverage)
            return a.coverage > b.coverage;
        return firstTick (a) < firstTick (b);
    });

    if (survivors.empty() && ! notes.empty())
        survivors.push_back (fallbackMotif (notes));

    return survivors;
}

MotifExtractorAlgorithm::Scheme MotifExtractorAlgorithm::schemeFor (const juce::String& arrangement)
{
    const auto holds = [&arrangement] (const char* word) { return arrangement.containsIgnoreCase (word); };

    // The tests run in this order and the first match wins, so a text holding both "Alternating"
    // and "Call" alternates. Text without a known word, the empty one included, ends up
    // sequential.
    if (holds ("Alternating") || holds ("ABAB"))
        return Scheme::alternating;
    if (holds ("Call") || holds ("AABA"))
        return Scheme::call;
    if (holds ("Progressive") || holds ("ABCD"))
        return Scheme::progressive;
    return Scheme::sequential;
}

std::vector<MidiAlgorithms::NoteEvent> MotifExtractorAlgorithm::rebuildMotifEvents (const MotifPattern& pattern,
                                                                                    const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                    int targetPitch,
                                                                                    int targetTick)
{
    std::vector<MidiAlgorithms::NoteEvent> emitted;

    if (pattern.occurrences.empty())
        return emitted;

    const auto& occurrence = pattern.occurrences.front();
    const auto count = (int) notes.size();

    if (occurrence.startIndex < 0 || occurrence.startIndex >= count)
        return emitted;

    // The start index counts top-line notes when note indices are present, so the anchor has to
    // come from those indices; only the fallback's start index points straight into the note list.
    const auto anchorIndex = occurrence.noteIndices.empty() ? occurrence.startIndex : occurrence.noteIndices.front();

    if (anchorIndex < 0 || anchorIndex >= count)
        return emitted;

    const auto& anchor = notes[(size_t) anchorIndex];
    // One offset for pitch and one for time move the whole statement, preserving its chords and
    // timing. An anchor of pitch 64 at tick 960 sent to 69 at 1920 gives +5 and +960.
    const auto dp = targetPitch - anchor.pitch;
    const auto dt = targetTick - anchor.startTick;
    const auto perNote = (int) occurrence.noteIndices.size() == pattern.length;
    std::set<int> taken;

    // The set of taken positions ensures that each source note enters the statement once, however
    // often it is reached.
    const auto emit = [&] (int index)
    {
        if (taken.insert (index).second)
        {
            auto note = notes[(size_t) index];
            note.pitch += dp;
            note.startTick += dt;
            emitted.push_back (note);
        }
    };

    for (int k = 0; k < pattern.length; ++k)
    {
        const auto i = perNote ? occurrence.noteIndices[(size_t) k] : occurrence.startIndex + k;

        if (i < 0 || i >= count)
            break;

        if (! perNote)
        {
            emit (i);
            continue;
        }

        // A top-line note brings the chord tones that start with it on its channel.
        for (int j = 0; j < count; ++j)
            if (notes[(size_t) j].startTick == notes[(size_t) i].startTick && notes[(size_t) j].channel == notes[(size_t) i].channel)
                emit (j);
    }

    return emitted;
}

MotifExtractorAlgorithm::Arrangement MotifExtractorAlgorithm::arrange (const std::vector<MotifPattern>& motifs,
                                                                       const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                       int ticksPerQuarter,
                                                                       int numBars,
                                                                       const juce::String& arrangement)
{
    Arrangement result;

    if (motifs.empty())
        return result;

    const auto& a = motifs[0];
    const auto* b = motifs.size() > 1 ? &motifs[1] : nullptr;
    // Statement lengths are kept in 64 bits so that the sums below cannot overflow.
    const juce::int64 lA = statementLength (a, ticksPerQuarter);
    const juce::int64 lB = b != nullptr ? statementLength (*b, ticksPerQuarter) : 0;
    const auto p = a.occurrences.empty() ? 60 : a.occurrences.front().pitch;
    const auto pB = b != nullptr && ! b->occurrences.empty() ? b->occurrences.front().pitch : p;

    std::vector<Statement> plan;
    juce::int64 arranged = 4 * lA;

    // Each statement starts where the one before it ends. Without a second motif, transposed
    // copies of A bring the contrast, except in the sequential scheme, which repeats it unchanged.
    // With lA = 1680 and lB = 1200, alternating starts at 0, 1680, 2880 and 4560.
    switch (schemeFor (arrangement))
    {
        case Scheme::sequential:
            plan = b == nullptr ? std::vector<Statement> { { &a, p, 0 }, { &a, p, lA }, { &a, p, 2 * lA }, { &a, p, 3 * lA } }
                                : std::vector<Statement> { { &a, p, 0 }, { &a, p, lA }, { b, pB, 2 * lA }, { b, pB, 2 * lA + lB } };
            break;
        case Scheme::alternating:
            plan = b == nullptr ? std::vector<Statement> { { &a, p, 0 }, { &a, p + 5, lA }, { &a, p, 2 * lA }, { &a, p - 5, 3 * lA } }
                                : std::vector<Statement> { { &a, p, 0 }, { b, pB, lA }, { &a, p, lA + lB }, { b, pB, 2 * lA + lB } };
            break;
        case Scheme::call:
            plan = b == nullptr ? std::vector<Statement> { { &a, p, 0 }, { &a, p, lA }, { &a, p + 7, 2 * lA }, { &a, p, 3 * lA } }
                                : std::vector<Statement> { { &a, p, 0 }, { &a, p, lA }, { b, pB, 2 * lA }, { &a, p, 2 * lA + lB } };
            break;
        case Scheme::progressive:
            plan = b == nullptr ? std::vector<Statement> { { &a, p, 0 }, { &a, p + 5, lA }, { &a, p + 7, 2 * lA }, { &a, p + 12, 3 * lA } }
                                : std::vector<Statement> { { &a, p, 0 }, { b, pB, lA }, { &a, p + 5, lA + lB }, { b, pB + 7, 2 * lA + lB } };
            break;
    }

    // The call scheme states A three times and B once; the others state each twice. This total
    // must match the plan, since it is the distance between repeats: 3 * 1680 + 1200 = 6240 for
    // call, 5760 otherwise.
    if (b != nullptr)
        arranged = schemeFor (arrangement) == Scheme::call ? 3 * lA + lB : 2 * lA + 2 * lB;

    // The phrase lasts until its last note ends, which need not be the note that starts last.
    const auto latestEnd = BandTrackFiles::latestNoteEnd (notes);
    // A bar is taken as four quarters whatever the input's time signature.
    const juce::int64 barTicks = 4 * (juce::int64) ticksPerQuarter;
    // A requested bar count wins over the phrase's own length: 4 bars at 480 ticks per quarter
    // give 7680. A phrase with no positive end gets one bar.
    auto target = numBars > 0 ? numBars * barTicks : latestEnd;
    if (target <= 0)
        target = barTicks;
    target = juce::jmin (target, BandParameters::maxBars * barTicks);

    std::vector<MidiAlgorithms::NoteEvent> statements;
    for (const auto& statement : plan)
    {
        const auto part = rebuildMotifEvents (*statement.motif, notes, statement.pitch, (int) statement.tick);
        statements.insert (statements.end(), part.begin(), part.end());
    }

    auto arrangedNotes = statements;
    // Copies come from the original four statements, not from the growing result. With a plan of
    // 3000 ticks and a target of 7680 they are shifted by 3000 and 6000; a plan that already fills
    // the target is not repeated.
    for (auto shift = arranged; ! statements.empty() && arranged < target && shift < target; shift += arranged)
        for (auto note : statements)
        {
            note.startTick = (int) (note.startTick + shift);
            arrangedNotes.push_back (note);
        }

    // Notes starting at or after the target are dropped and those crossing it are shortened: a
    // start of 7600 with 240 ticks against 7680 keeps 80. Notes without a positive duration vanish
    // here as well.
    for (auto& note : arrangedNotes)
    {
        if (note.startTick >= target)
            note.durationTicks = 0;
        else if ((juce::int64) note.startTick + note.durationTicks > target)
            note.durationTicks = (int) (target - note.startTick);

        if (note.durationTicks > 0)
            result.notes.push_back (note);
    }

    result.targetLength = (int) target;
    return result;
}

BaseAlgorithm::Result MotifExtractorAlgorithm::processMotifExtractor (const juce::File& inputMidiFile,
                                                                      const juce::File& outputDir,
                                                                      const MotifParams& params,
                                                                      MidiAlgorithms::RandomGenerator& generator) const
{
    Result result;
    const auto input = AlgorithmFileIO::read (inputMidiFile);

    if (! input.wasRead())
    {
        result.errorMessage = input.error;
        return result;
    }

    const auto tpq = input.ticksPerQuarter;
    auto notes = BandTrackFiles::notesOfAllTracks (input.midi, tpq);

    if (notes.empty())
    {
        result.errorMessage = "No note events found in MIDI file";
        return result;
    }

    // Notes were gathered from all tracks, and topLineOf finds chords only when equal starts are
    // adjacent.
    BandTrackFiles::sortByStart (notes);

    if (notes.size() < 6)
    {
        result.errorMessage = "Not enough notes for motif extraction (minimum 6 required)";
        return result;
    }

    auto motifs = extractMotifs (notes, params.minMotifLength, params.maxMotifLength, tpq);

    if (motifs.size() > 1)
    {
        // Keeps motifs within three quarters of the best score: a best of 12 sets the threshold at
        // 9, so 8 is out. Scores descend, so everything from the first miss on can go. This has to
        // precede the shuffle, which destroys the ranking.
        const auto threshold = (int) std::ceil (0.75 * motifs.front().score);
        motifs.erase (std::find_if (motifs.begin(), motifs.end(), [threshold] (const Motif& m) { return m.score < threshold; }), motifs.end());
    }

    // Shuffles the remaining motifs so that each variation may choose another pair or swap the
    // roles of A and B. With one motif nothing is drawn, and the variations come out alike.
    for (int i = (int) motifs.size() - 1; i >= 1; --i)
        std::swap (motifs[(size_t) i], motifs[(size_t) generator.drawInt (0, i)]);

    // Cut after the shuffle, so that motifs beyond the top two also get their chance. A limit of 0
    // or less empties the list and ends in the error below.
    if ((int) motifs.size() > params.maxMotifs)
        motifs.resize ((size_t) juce::jmax (0, params.maxMotifs));

    const auto arranged = arrange (motifs, notes, tpq, params.numBars, params.arrangement);

    if (arranged.notes.empty())
    {
        result.errorMessage = "Failed to generate arranged motifs";
        return result;
    }

    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = arranged.notes;
    pattern.ticksPerQuarter = tpq;
    pattern.lengthTicks = arranged.targetLength;

    // The label is set only once the file has been written, so a failed result carries no
    // arrangement text.
    if (BandTrackFiles::writePattern (pattern, input, inputMidiFile, outputDir, getFileTag(), "1", result))
        result.variantLabel = params.arrangement;

    return result;
}
