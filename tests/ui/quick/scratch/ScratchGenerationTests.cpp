// The generation step of the create overlay on its own, with seeded random sources.

#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "ui/quick/ScratchGenerator.h"
#include "ui/quick/ScratchProgressionRenderer.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr double rate = 44100.0;

std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto metadata : buffer)
        events.emplace_back (metadata.samplePosition, metadata.getMessage());
    return events;
}

bool sameEvents (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    const auto x = eventsOf (a), y = eventsOf (b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].first != y[i].first || x[i].second.getDescription() != y[i].second.getDescription())
            return false;
    return true;
}

ScratchChoices::Chords chords (const char* genre, const char* mood, int bars, int count, const char* rhythm = "Block Chords",
                               bool vary = false)
{
    ScratchChoices::Chords c;
    c.genre = genre;
    c.mood = mood;
    c.bars = bars;
    c.count = count;
    c.rhythm = rhythm;
    c.vary = vary;
    return c;
}
} // namespace

TEST (ScratchGeneration, TheGenreGivesTheChordComplexityUnlessTheMoodAsksForNinthsOrTriads)
{
    struct Case
    {
        const char* genre;
        const char* mood;
        const char* complexity;
    };
    const Case cases[] {
        { "House", "None", "7ths" },   { "Techno", "Dark", "7ths" },      { "HipHop", "Driving", "7ths" }, { "House", "Uplifting", "7ths" },
        { "Trap", "None", "triads" },  { "Trap", "Uplifting", "triads" }, { "RnB", "Dark", "9ths" },       { "RnB", "Driving", "9ths" },
        { "House", "Dreamy", "9ths" }, { "Trap", "Dreamy", "9ths" },      { "RnB", "Dreamy", "9ths" },     { "Techno", "Aggro", "triads" },
        { "Trap", "Aggro", "triads" }, { "RnB", "Aggro", "triads" },      { "HipHop", "Aggro", "triads" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ScratchGenerator::chordComplexity (MusicGenre::genreFromString (c.genre), ChordMarkovLibrary::moodFromString (c.mood)),
                   c.complexity)
            << c.genre << " " << c.mood;

    juce::Random random (7);
    const auto results = ScratchGenerator::makeChords (chords ("Trap", "Dreamy", 4, 1), 120.0, rate, random);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].params["complexity"].toString(), "9ths") << "the parameters carry the complexity used";
}

TEST (ScratchGeneration, NamesLengthsAndParametersFollowTheChoices)
{
    struct Case
    {
        int keyIndex;
        const char* mode;
        const char* genre;
        int bars;
        int count;
        int index;
        const char* name;
    };
    const Case cases[] {
        { 9, "Minor", "House", 4, 1, 0, "AMin House 4bars" },
        { 2, "Major", "Trap", 8, 3, 1, "DMaj Trap 8bars #2" },
        { 8, "Major", "Techno", 2, 1, 0, "G#Maj Techno 2bars" },
        { 11, "Mixolydian", "RnB", 4, 1, 0, "BMix RnB 4bars" },
    };
    for (const auto& c : cases)
    {
        auto choices = chords (c.genre, "None", c.bars, c.count);
        choices.keyIndex = c.keyIndex;
        choices.mode = c.mode;
        juce::Random random (11);
        const auto results = ScratchGenerator::makeChords (choices, 120.0, rate, random);
        ASSERT_GT ((int) results.size(), c.index) << c.name;
        const auto& result = results[(size_t) c.index];
        EXPECT_EQ (result.name, c.name);
        EXPECT_EQ (result.algorithmId, "chord-markov");
        EXPECT_EQ (result.requestedCount, c.count);
        EXPECT_DOUBLE_EQ (result.lengthSeconds, c.bars * 2.0) << "four beats a bar at 120";
        EXPECT_DOUBLE_EQ (result.bpm, 120.0);
        EXPECT_DOUBLE_EQ (result.sampleRate, rate);
        EXPECT_EQ ((int) result.params["keyIndex"], c.keyIndex);
        EXPECT_EQ ((int) result.params["numBars"], c.bars);
        EXPECT_EQ (result.params["rhythm"].toString(), "Block Chords");
        EXPECT_EQ (result.params.getDynamicObject(), results.front().params.getDynamicObject()) << "one object per click";
    }

    const juce::StringArray chordKeys { "keyIndex", "mode", "genre", "mood", "numBars", "rhythm", "complexity" };
    const auto chordParams = ScratchGenerator::chordParameters (chords ("House", "None", 4, 1), "7ths");
    for (int i = 0; i < chordKeys.size(); ++i)
        EXPECT_EQ (chordParams.getDynamicObject()->getProperties().getName (i).toString(), chordKeys[i]);

    ScratchChoices::Melody melody;
    juce::Random random (3);
    const auto melodies = ScratchGenerator::makeMelodies (melody, 120.0, rate, random);
    ASSERT_EQ (melodies.size(), 1u);
    EXPECT_EQ (melodies[0].name, "CMin Mixed 2bars");
    EXPECT_EQ (melodies[0].algorithmId, "melody-pattern");
    EXPECT_DOUBLE_EQ (melodies[0].lengthSeconds, 4.0);
    const juce::StringArray melodyKeys { "keyIndex", "mode", "noteLength", "phrasing", "numBars" };
    for (int i = 0; i < melodyKeys.size(); ++i)
        EXPECT_EQ (melodies[0].params.getDynamicObject()->getProperties().getName (i).toString(), melodyKeys[i]);

    EXPECT_DOUBLE_EQ (ScratchGenerator::lengthSeconds (4, 0.0), 0.0);
    EXPECT_DOUBLE_EQ (ScratchGenerator::lengthSeconds (4, -5.0), 0.0);
}

TEST (ScratchGeneration, SeveralChordResultsAreDistinctProgressionsWithinThreeDrawsEach)
{
    // With Vary off and a fixed rhythm, rendering draws nothing: the progressions the generator
    // keeps are exactly the new ones among the first count x 3 that the same seed draws.
    struct Case
    {
        const char* genre;
        const char* mood;
        int bars;
        int count;
    };
    const Case cases[] { { "House", "None", 2, 8 },
                         { "Trap", "Aggro", 2, 8 },
                         { "RnB", "Dreamy", 4, 8 },
                         { "Techno", "Dark", 2, 5 },
                         { "HipHop", "Uplifting", 8, 2 } };
    for (const auto& c : cases)
        for (juce::int64 seed : { 1, 42, 2026 })
        {
            const auto genre = MusicGenre::genreFromString (c.genre);
            const auto mood = ChordMarkovLibrary::moodFromString (c.mood);
            juce::Random mirror (seed);
            std::set<std::vector<int>> distinct;
            for (int attempt = 0; attempt < c.count * 3 && (int) distinct.size() < c.count; ++attempt)
                distinct.insert (ChordMarkovLibrary::generateProgression (genre, mood, c.bars, mirror));

            juce::Random random (seed);
            const auto results = ScratchGenerator::makeChords (chords (c.genre, c.mood, c.bars, c.count), 120.0, rate, random);
            const auto label = juce::String (c.genre) + " " + c.mood + " seed " + juce::String (seed);
            ASSERT_EQ (results.size(), distinct.size()) << label;

            for (size_t i = 0; i < results.size(); ++i)
            {
                EXPECT_TRUE (results[i].name.endsWith (" #" + juce::String ((int) i + 1))) << label << ": numbered without gaps";
                EXPECT_EQ (results[i].requestedCount, c.count);
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE (sameEvents (results[i].midi, results[j].midi)) << label << ": " << i << " and " << j;
            }
            EXPECT_EQ (random.nextInt (1000), mirror.nextInt (1000)) << label << ": no draw beyond the progressions";
        }
}

TEST (ScratchGeneration, ARenderedProgressionSoundsLikeTheGeneratorsOwnClipForEveryRhythmAndVary)
{
    // The generator draws its progression and renders it; drawing the same progression and
    // rendering it here must make the same draws in the same order and the same clip.
    for (const auto* rhythm : { "Sustained 1 bar", "Block Chords", "House Stab", "Trap Triplet", "Mixed" })
        for (const bool vary : { false, true })
            for (const auto* genre : { "House", "Trap", "RnB" })
                for (juce::int64 seed : { 5, 77 })
                {
                    const auto g = MusicGenre::genreFromString (genre);
                    const auto mood = ChordMarkovLibrary::dark;
                    const auto mode = ChordMarkovLibrary::dorian;
                    const auto complexity = ScratchGenerator::chordComplexity (g, mood);

                    juce::Random engineRandom (seed);
                    const auto expected = ChordFromScratchGenerator::generate (4, mode, g, mood, 4, rhythm, complexity, 128.0, 48000.0,
                                                                               engineRandom, genre, vary);

                    juce::Random random (seed);
                    const auto degrees = ChordMarkovLibrary::generateProgression (g, mood, 4, random);
                    const ScratchProgressionRenderer::Style style { 4, mode, complexity, rhythm, genre, vary };
                    const auto rendered = ScratchProgressionRenderer::render (degrees, style, 128.0, 48000.0, random);

                    const auto label = juce::String (rhythm) + (vary ? " vary " : " ") + genre + " seed " + juce::String (seed);
                    EXPECT_GT (rendered.getNumEvents(), 0) << label;
                    EXPECT_TRUE (sameEvents (rendered, expected)) << label;
                    EXPECT_EQ (random.nextInt (1000), engineRandom.nextInt (1000)) << label << ": as many draws";
                }
}

TEST (ScratchGeneration, WithoutVaryAFixedRhythmDrawsNothingAndMixedOnlyPicksPatterns)
{
    const std::vector<int> degrees { 0, 3, 4, 0 };

    juce::Random fixed (9), fixedMirror (9);
    const auto blocks = ScratchProgressionRenderer::render (
        degrees, { 0, ChordMarkovLibrary::minor, "7ths", "Block Chords", "House", false }, 120.0, rate, fixed);
    EXPECT_GT (blocks.getNumEvents(), 0);
    EXPECT_EQ (fixed.nextInt (1000), fixedMirror.nextInt (1000)) << "no random draw for the rhythm";

    juce::Random mixed (9);
    const auto clip = ScratchProgressionRenderer::render (degrees, { 0, ChordMarkovLibrary::minor, "7ths", "Mixed", "Techno", false },
                                                          120.0, rate, mixed);
    for (const auto metadata : clip)
    {
        if (metadata.getMessage().isNoteOn())
        {
            EXPECT_EQ (metadata.getMessage().getVelocity(), 90) << "no humanising";
        }
    }

    // A sustained chord a bar long: note-ons on the bar lines, in samples at 120 BPM (22050 a beat).
    juce::Random any (1);
    const auto sustained = ScratchProgressionRenderer::render (
        { 0, 3 }, { 0, ChordMarkovLibrary::major, "triads", "Sustained 1 bar", "House", false }, 120.0, rate, any);
    std::set<int> onsets;
    for (const auto metadata : sustained)
        if (metadata.getMessage().isNoteOn())
            onsets.insert (metadata.samplePosition);
    EXPECT_EQ (onsets, (std::set<int> { 0, 4 * 22050 }));
}

TEST (ScratchGeneration, HumanisingDrawsEachOnsetsOffsetBeforeItsNotesVelocitiesAndKeepsThemInTheBar)
{
    // One note on the bar's first tick (no offset draw), then a two-note onset a beat later.
    const int barStart = 1920;
    std::vector<MidiAlgorithms::NoteEvent> notes { { 60, barStart, 480, 90, 0 },
                                                   { 64, barStart + 480, 480, 90, 0 },
                                                   { 67, barStart + 480, 480, 90, 0 } };
    juce::Random random (123), mirror (123);
    ScratchProgressionRenderer::humaniseBar (notes, barStart, 4 * 1920, random);

    const auto v0 = juce::jlimit (40, 127, 90 + mirror.nextInt (25) - 12);
    const auto offset = mirror.nextInt (31) - 15;
    const auto v1 = juce::jlimit (40, 127, 90 + mirror.nextInt (25) - 12);
    const auto v2 = juce::jlimit (40, 127, 90 + mirror.nextInt (25) - 12);

    EXPECT_EQ (notes[0].startTick, barStart) << "the bar's first tick stays";
    EXPECT_EQ (notes[1].startTick, barStart + 480 + offset);
    EXPECT_EQ (notes[2].startTick, notes[1].startTick) << "notes struck together move together";
    EXPECT_EQ (notes[0].velocity, v0);
    EXPECT_EQ (notes[1].velocity, v1);
    EXPECT_EQ (notes[2].velocity, v2);

    // Over many seeds: onsets within 15 ticks and inside their bar, velocities within 40 to 127.
    for (int seed = 0; seed < 200; ++seed)
    {
        std::vector<MidiAlgorithms::NoteEvent> edge { { 60, barStart, 1920, 127, 0 }, { 60, barStart + 1910, 40, 41, 0 } };
        juce::Random r (seed);
        ScratchProgressionRenderer::humaniseBar (edge, barStart, 2 * 1920, r);
        EXPECT_EQ (edge[0].startTick, barStart);
        EXPECT_GE (edge[1].startTick, barStart + 1910 - 15);
        EXPECT_LE (edge[1].startTick, barStart + 1919) << "never past the bar";
        EXPECT_GE (edge[1].durationTicks, 1);
        EXPECT_LE (edge[1].startTick + edge[1].durationTicks, 2 * 1920) << "inside the clip";
        for (const auto& note : edge)
        {
            EXPECT_GE (note.velocity, 40);
            EXPECT_LE (note.velocity, 127);
        }
    }
}

TEST (ScratchGeneration, SuccessiveClicksDifferAndSeveralMelodiesAreNumbered)
{
    juce::Random random (31);
    const auto first = ScratchGenerator::makeChords (chords ("House", "None", 4, 1, "Mixed", true), 120.0, rate, random);
    const auto second = ScratchGenerator::makeChords (chords ("House", "None", 4, 1, "Mixed", true), 120.0, rate, random);
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_FALSE (sameEvents (first[0].midi, second[0].midi)) << "the source is not reseeded";

    ScratchChoices::Melody melody;
    melody.count = 4;
    melody.bars = 4;
    melody.keyIndex = 7;
    melody.mode = "Major";
    melody.noteLength = "Short";
    const auto melodies = ScratchGenerator::makeMelodies (melody, 90.0, 48000.0, random);
    ASSERT_EQ (melodies.size(), 4u);
    for (size_t i = 0; i < melodies.size(); ++i)
    {
        EXPECT_EQ (melodies[i].name, "GMaj Short 4bars #" + juce::String ((int) i + 1));
        EXPECT_EQ (melodies[i].requestedCount, 4);
        EXPECT_GT (melodies[i].midi.getNumEvents(), 0);
        EXPECT_NEAR (melodies[i].lengthSeconds, 4 * 4 * 60.0 / 90.0, 1.0e-9);
    }

    EXPECT_EQ (ScratchGenerator::describe (chords ("Trap", "Dark", 8, 3, "Trap Sparse")),
               "CreateFromScratch: C Minor Trap 8 bars, mood=Dark rhythm=Trap Sparse count=3");
    EXPECT_EQ (ScratchGenerator::describe (melody), "CreateFromScratch melody: G Major Short 4bars count=4");
}
