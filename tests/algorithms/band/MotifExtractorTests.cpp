/*
 * Checks how repeated melodic figures are found, how found motifs are laid out in time, and how
 * whole runs on MIDI files report their results. The helpers build note lists in ticks at 480 per
 * quarter note, so a 4/4 bar is 1920 ticks. The extraction tests pass such lists to extractMotifs,
 * while the arrangement tests hand-build MotifPattern values and so do not depend on the search.
 * The last tests go through run, with input files written by the shared helpers, and look at
 * labels, file names and error texts. A score of 0 marks the fallback motif that is returned when
 * no repeat was found.
 */
#include "BandTestSupport.h"

#include "algorithms/band/MotifExtractorAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using Motif = MotifExtractorAlgorithm;
using Note = MidiAlgorithms::NoteEvent;

// Turns pitch and start pairs into notes of one duration, all with velocity 90 on channel 0. The
// input order is kept, so callers list their pairs by start time.
std::vector<Note> line (const std::vector<std::pair<int, int>>& pitchAndStart, int duration = 200)
{
    std::vector<Note> notes;
    for (const auto& [pitch, start] : pitchAndStart)
        notes.push_back ({ pitch, start, duration, 90, 0 });
    return notes;
}

/** A four-note figure played at `starts`, transposed by `shifts`, each figure 2 bars apart. */
std::vector<Note> repeatedFigure (std::vector<int> shifts, int gap = 240)
{
    // At the default gap a figure has onsets 0, 240, 480 and 720, and the next one begins at 3840.
    // The long pause between them keeps a window that crosses the border from having the even
    // rhythm of the figure.
    std::vector<std::pair<int, int>> notes;
    const int figure[] = { 60, 62, 64, 60 };

    for (size_t r = 0; r < shifts.size(); ++r)
        for (int k = 0; k < 4; ++k)
            notes.push_back ({ figure[k] + shifts[r], (int) r * 3840 + k * gap });

    return line (notes);
}

TEST (MotifExtractor, AFigureRepeatedWithATranspositionIsFound)
{
    // Shifts 0 and 5 give 60 62 64 60 and 65 67 69 65. The pitches differ but the steps 2, 2, -4
    // are the same, which is why intervals and not pitches have to be compared.
    const auto motifs = Motif::extractMotifs (repeatedFigure ({ 0, 5 }), 3, 8, 480);

    ASSERT_FALSE (motifs.empty());
    EXPECT_EQ (motifs[0].intervals, (std::vector<int> { 2, 2, -4 }));
    EXPECT_EQ (motifs[0].rhythm, (std::vector<int> { 240, 240, 240 }));
    EXPECT_EQ (motifs[0].occurrenceCount, 2);
    EXPECT_EQ (motifs[0].score, 4);
    // Each occurrence keeps its own first pitch, here 60 + 5, so a transposed repeat can still be
    // told from the first statement.
    EXPECT_EQ (motifs[0].occurrences[1].pitch, 65);
}

TEST (MotifExtractor, GapsMatchOnAThirtySecondGrid)
{
    // Moving notes 5 and 6 together changes the gaps of the second figure to 245, 240 and 235. On
    // the grid of 60 ticks all three still round to 4 steps, the same as 240.
    auto notes = repeatedFigure ({ 0, 0 });
    notes[5].startTick += 5; // 245 instead of 240
    notes[6].startTick += 5;

    ASSERT_EQ (Motif::extractMotifs (notes, 3, 8, 480)[0].occurrenceCount, 2);

    // A shift of 31 makes the gaps 271, 240 and 209, which round to 5, 4 and 3 steps. The
    // intervals still agree, so the rhythm alone must keep the two figures apart.
    auto off = repeatedFigure ({ 0, 0 });
    off[5].startTick += 31; // more than half a grid step of 60
    off[6].startTick += 31;
    EXPECT_EQ (Motif::extractMotifs (off, 3, 3, 480)[0].score, 0);
}

// Pairs a number of input notes with the number of notes the fallback motif should take from them.
struct FallbackCase
{
    int noteCount;
    int expectedLength;
};

class MotifFallback : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P (MotifFallback, APhraseWithoutRepeatsTakesItsFirstNotes)
{
    // Neighbouring pitches differ by 2i + 1 modulo 37, and that remainder is different for each i
    // below 37. No interval can therefore occur twice in up to 30 notes, which forces the
    // fallback.
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < GetParam().noteCount; ++i)
        notes.push_back ({ 40 + (i * i) % 37, i * 480 });

    const auto motifs = Motif::extractMotifs (line (notes), 3, 8, 480);

    // The fallback is exactly one motif, so the checks below can index it. Its occurrence carries
    // no note indices, which tells it apart from an occurrence found in the top line.
    ASSERT_EQ (motifs.size(), 1u);
    EXPECT_EQ (motifs[0].length, GetParam().expectedLength);
    EXPECT_EQ (motifs[0].score, 0);
    EXPECT_TRUE (motifs[0].occurrences[0].noteIndices.empty());
}

// Twelve notes give a motif of half that length, 6. Thirty notes stop at 8, the longest length the
// call allows, and seven notes give 4.
INSTANTIATE_TEST_SUITE_P (Counts, MotifFallback, ::testing::Values (FallbackCase { 7, 4 }, FallbackCase { 12, 6 }, FallbackCase { 30, 8 }));

TEST (MotifExtractor, ASinglePitchNeverMakesAMotif)
{
    // Sixteen equal notes repeat at many lengths, but their intervals are all 0. Such a repeat
    // must not count as a motif, so the result is the fallback with score 0.
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ 60, i * 240 });

    EXPECT_EQ (Motif::extractMotifs (line (notes), 3, 8, 480)[0].score, 0);
}

TEST (MotifExtractor, ALongInputIsSearchedWithinItsBound)
{
    // The pitches repeat after 24 notes because 7 and 24 share no factor, so matches exist at
    // large lengths too. With 20000 notes and a requested maximum of 1000, only the limits inside
    // the algorithm keep the search short.
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < 20000; ++i)
        notes.push_back ({ 48 + (i * 7) % 24, i * 120 });

    const auto motifs = Motif::extractMotifs (line (notes, 100), 1, 1000, 480);

    ASSERT_FALSE (motifs.empty());
    for (const auto& motif : motifs)
    {
        // The bound counts intervals and length counts notes. A motif has one note more than it
        // has intervals, hence the + 1.
        EXPECT_LE (motif.length, Motif::longestSearchedMotif + 1);
        for (const auto& occurrence : motif.occurrences)
            EXPECT_LT (occurrence.startIndex, Motif::maxTopLineNotes);
    }
}

// A text for the arrangement parameter and the scheme it should select.
struct SchemeCase
{
    const char* text;
    Motif::Scheme scheme;
};

class MotifSchemes : public ::testing::TestWithParam<SchemeCase>
{
};

TEST_P (MotifSchemes, AreChosenBySubstringIgnoringCase)
{
    EXPECT_EQ (Motif::schemeFor (GetParam().text), GetParam().scheme);
}

// Order matters where a text fits two schemes: "ABAB Call" contains both words and must come out
// as alternating, so that test has to precede the one for call. "Random" matches none of the known
// words and falls back to sequential.
INSTANTIATE_TEST_SUITE_P (
    Texts, MotifSchemes,
    ::testing::Values (SchemeCase { "CallResponse", Motif::Scheme::call }, SchemeCase { "abab", Motif::Scheme::alternating },
                       SchemeCase { "ABAB Call", Motif::Scheme::alternating }, SchemeCase { "AABA", Motif::Scheme::call },
                       SchemeCase { "Progressive", Motif::Scheme::progressive }, SchemeCase { "abcd", Motif::Scheme::progressive },
                       SchemeCase { "Random", Motif::Scheme::sequential }, SchemeCase { "", Motif::Scheme::sequential }));

/** A motif of two notes a half note apart, replayed from the sorted list (statement length
    480 + 480 = 960 at 480 ticks per quarter note). */
Motif::MotifPattern twoNoteMotif (int rhythm = 480, int pitch = 60)
{
    Motif::MotifPattern motif;
    motif.intervals = { 2 };
    motif.rhythm = { rhythm };
    motif.length = 2;
    motif.occurrenceCount = 1;
    // With no note indices the replay has to fall back on the start index 0 and the length, and
    // take notes from the list itself.
    motif.occurrences.push_back ({ 0, 0, pitch, {} });
    return motif;
}

std::vector<int> startsOf (const std::vector<Note>& notes)
{
    std::vector<int> starts;
    for (const auto& note : notes)
        starts.push_back (note.startTick);
    return starts;
}

TEST (MotifArrangement, OneMotifFillsFourBarsWithOneRepetition)
{
    // Four bars are 7680 ticks and a statement spans 960, so eight statements of two notes fill
    // the target exactly, with the last onset at 7200.
    const auto notes = line ({ { 60, 0 }, { 62, 480 } }, 240);
    const auto arranged = Motif::arrange ({ twoNoteMotif() }, notes, 480, 4, "Sequential");

    EXPECT_EQ (arranged.targetLength, 7680);
    EXPECT_EQ (startsOf (arranged.notes),
               (std::vector<int> { 0, 480, 960, 1440, 1920, 2400, 2880, 3360, 3840, 4320, 4800, 5280, 5760, 6240, 6720, 7200 }));
}

TEST (MotifArrangement, OneBarDropsTheLateStatementsAndShortensTheOverhang)
{
    // The target is 1920 ticks, which holds the statements at 0 and 960. The note at 1440 lasts
    // 960 ticks and would end at 2400, so it is cut to the 480 ticks that remain.
    const auto notes = line ({ { 60, 0 }, { 62, 480 } }, 960);
    const auto arranged = Motif::arrange ({ twoNoteMotif() }, notes, 480, 1, "Sequential");

    EXPECT_EQ (startsOf (arranged.notes), (std::vector<int> { 0, 480, 960, 1440 }));
    EXPECT_EQ (arranged.notes.back().durationTicks, 480);
}

TEST (MotifArrangement, TheCallSchemeWithTwoMotifsPlacesBThirdAndRepeatsAfterItsSpan)
{
    // The statement span is the sum of the rhythm plus one quarter note: 480 + 480 = 960 for a,
    // and 960 + 480 = 1440 for b.
    const auto notes = line ({ { 60, 0 }, { 62, 480 }, { 67, 1000 }, { 65, 1960 } }, 100);
    auto a = twoNoteMotif (480, 60);
    Motif::MotifPattern b;
    b.intervals = { -2 };
    b.rhythm = { 960 };
    b.length = 2;
    b.occurrences.push_back ({ 2, 1000, 67, { 2, 3 } });

    const auto arranged = Motif::arrange ({ a, b }, notes, 480, 4, "CallResponse");
    const auto starts = startsOf (arranged.notes);

    // The order is a a b a. The first two start at 0 and 960, b at 1920, and the last a at 1920 +
    // 1440 = 3360. That one ends at 4320, where the whole order starts again.
    EXPECT_EQ (std::vector<int> (starts.begin(), starts.begin() + 8), (std::vector<int> { 0, 480, 960, 1440, 1920, 2880, 3360, 3840 }));
    EXPECT_EQ (starts[8], 4320);
    EXPECT_EQ (arranged.notes[4].pitch, 67);
}

TEST (MotifArrangement, WithoutABarCountTheTargetIsTheLatestNoteEnd)
{
    // The note that starts last ends at 3000; an earlier, longer one ends at 3400.
    const auto notes = std::vector<Note> { { 60, 0, 3400, 90, 0 }, { 62, 480, 240, 90, 0 }, { 64, 2760, 240, 90, 0 } };
    // A bar count of 0 means none was given, so the length comes from the notes.
    EXPECT_EQ (Motif::arrange ({ twoNoteMotif() }, notes, 480, 0, "Sequential").targetLength, 3400);
}

TEST (MotifArrangement, AStatementReplaysTheChordTonesOfItsTopLineOnTheSameChannel)
{
    // The top line is 60 and 62, at indices 3 and 4. The chord under 60 has 48 and 52 on the same
    // channel and 55 on channel 1, which must be left out.
    const std::vector<Note> notes {
        { 48, 0, 400, 80, 0 }, { 52, 0, 400, 80, 0 }, { 55, 0, 400, 80, 1 }, { 60, 0, 400, 90, 0 }, { 62, 480, 400, 90, 0 }
    };
    Motif::MotifPattern motif;
    motif.length = 2;
    motif.occurrences.push_back ({ 0, 0, 60, { 3, 4 } });

    // A target pitch of 72 against the occurrence pitch 60 moves everything up by 12. The result
    // is 60, 64, 72 and 74, where 48 + 12 comes first and 62 + 12 last, and tick 0 becomes 1920.
    const auto statement = Motif::rebuildMotifEvents (motif, notes, 72, 1920);

    ASSERT_EQ (statement.size(), 4u);
    EXPECT_EQ (statement[0].pitch, 60);
    EXPECT_EQ (statement[0].startTick, 1920);
    EXPECT_EQ (statement[3].pitch, 74);
}

TEST (MotifExtractor, ARunLabelsOneResultWithItsSchemeAndSeveralByNumber)
{
    const auto input = melodyInput();
    Motif motif;

    // A single result is labelled with the requested arrangement. Several results get a running
    // number instead, as the last check shows.
    const auto single = run (motif, input, makeParams ({ { "arrangement", "CallResponse" } }), 1);
    ASSERT_TRUE (single[0].success) << single[0].errorMessage;
    EXPECT_EQ (single[0].variantLabel, "CallResponse");
    EXPECT_TRUE (juce::File (single[0].outputFile).getFileName().contains ("_MotifExtract_1_"));

    const auto three = run (motif, input, makeParams ({}), 3);
    ASSERT_EQ (three.size(), 3u);
    EXPECT_EQ (three[2].variantLabel, "Motif3");
}

TEST (MotifExtractor, InputsItCannotUseFailWithTheirTexts)
{
    Motif motif;
    // Five notes are one short of the minimum of six, so this input reaches the count check and
    // fails there.
    const auto five = writeInput ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 }, { 65, 3, 1 }, { 67, 4, 1 } }, "five.mid");

    EXPECT_EQ (run (motif, five, makeParams ({}), 1)[0].errorMessage, "Not enough notes for motif extraction (minimum 6 required)");
    EXPECT_EQ (run (motif, home().getChildFile ("none.mid"), makeParams ({}), 1)[0].errorMessage, "Failed to open source file");
    // A file without notes also has fewer than six, yet it gets its own text, so the check for no
    // notes has to run before the count check.
    EXPECT_EQ (run (motif, writeTracks ({ juce::MidiMessageSequence() }, "empty.mid"), makeParams ({}), 1)[0].errorMessage,
               "No note events found in MIDI file");
}
} // namespace
