/*
 * Runs the real built-in algorithms, one card at a time, on the requests the plan makes for that
 * card. Each case builds a snapshot with a single card on, turns it into requests, sends them
 * through the harness one after another and checks that the results carry the card's name, contain
 * notes and add up to the requested count. The vary switches keep their first-start state, so some
 * cards send one request for both results and others send one per result.
 */
#include "EditorSnapshotFixture.h"

#include "helpers/BuiltInRequestHarness.h"
#include "helpers/MidiFixtures.h"
#include "ui/algorithms/GenerateRequestPlan.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr double phraseSeconds = 8.0; // four bars at 120 BPM

std::vector<FixtureNote> repeatedMotif()
{
    std::vector<FixtureNote> notes;
    const int motif[] { 60, 62, 64, 67 };
    // Sixteen notes, one per beat over four bars. The third bar is raised by 5 semitones, so it
    // starts on 65 instead of 60 and the phrase repeats its shape without being identical
    // throughout.
    for (int bar = 0; bar < 4; ++bar)
        for (int i = 0; i < 4; ++i)
            notes.push_back ({ motif[i] + (bar == 2 ? 5 : 0), bar * 4.0 + i, 0.9, 100, 1 });
    return notes;
}

/** The snapshot of a first start with one card on, over a four-bar phrase whose chord lane
    holds the progression C, Am, F, G. */
AlgorithmEditorSnapshot oneCardOn (const char* cardId, bool chordInput, int count)
{
    auto snapshot = defaultEditorSnapshot();
    switchOn (snapshot, { cardId });
    snapshot.resultsCount = count;
    snapshot.input.loopStart = 0.0;
    snapshot.input.loopEnd = phraseSeconds;
    snapshot.input.loopMidi = makeBuffer (chordInput ? fourBarChordProgression() : repeatedMotif());
    // Each chord lasts 2 seconds, so the four fill the 8-second loop without a gap.
    snapshot.input.chords = { { 0, "Major", 0.0, 2.0 }, { 9, "Minor", 2.0, 4.0 }, { 5, "Major", 4.0, 6.0 }, { 7, "Major", 6.0, 8.0 } };
    return snapshot;
}
} // namespace

// The pair holds the card id and whether the phrase is a chord progression (true) or the
// single-note motif (false).
class RequestPerCard : public ::testing::TestWithParam<std::pair<std::string, bool>>
{
};

TEST_P (RequestPerCard, TheCardsRequestsRunTheRealAlgorithmAndComeBackWithNotes)
{
    const auto& [cardName, chordInput] = GetParam();
    const char* cardId = cardName.c_str();
    const auto snapshot = oneCardOn (cardId, chordInput, 2);
    const auto requests = GenerateRequestPlan::build (snapshot);
    ASSERT_FALSE (requests.empty());

    BuiltInRequestHarness harness;
    int made = 0;
    for (const auto& request : requests)
    {
        ASSERT_EQ (request.algorithmIds, juce::StringArray (cardId));
        const auto results = harness.run (request.algorithmIds.strings, request.params, snapshot.input.loopMidi);
        ASSERT_FALSE (results.isEmpty()) << cardId;

        for (const auto& generation : results)
        {
            EXPECT_EQ (generation.algorithmName, cardId);
            EXPECT_GT (countNoteOns (generation.midi), 0) << cardId;
            // Event times count samples at 44.1 kHz. A result may stretch to four times the
            // phrase, here 8 x 4 x 44100 = 1411200 samples.
            EXPECT_LE (generation.midi.getLastEventTime(), phraseSeconds * 4.0 * 44100.0) << cardId;
            // The generation remembers the object it was made with, for regenerating it.
            EXPECT_EQ (textOf (generation.parameters, "loopDurationSeconds"), textOf (request.params, "loopDurationSeconds"));
        }
        made += results.size();
    }

    EXPECT_EQ (made, 2) << cardId; // the count, whether in one request or set by set
}

// The id doubles as the test name, which gtest requires to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (EveryCard, RequestPerCard,
                          ::testing::Values (std::make_pair (std::string ("chordmelodyshuffle"), false),
                                             std::make_pair (std::string ("melodyvariationmarkov"), false),
                                             std::make_pair (std::string ("melodyvariationy"), false),
                                             std::make_pair (std::string ("acidbass"), false),
                                             std::make_pair (std::string ("chord2melody"), true),
                                             std::make_pair (std::string ("chordgen"), false),
                                             std::make_pair (std::string ("bassfromchord"), true),
                                             std::make_pair (std::string ("motifextractor"), false),
                                             std::make_pair (std::string ("shrinkexpand"), false)),
                          [] (const auto& info) { return info.param.first; });
