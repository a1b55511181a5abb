/*
 * Checks the generator that writes the bass line, called directly with a chord context and a
 * seeded random source. A line is made as one phrase of two bars, with onsets, pitches, accents
 * and slides, and copies of it then fill a longer track, while a shorter track cuts it. Each call
 * adds the pattern it took to the list passed in, so calls that share a list affect each other. As
 * the choices are random, many tests loop over fixed seeds and check rules that must hold for all
 * of them.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/AcidLineGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace orvantis::test::bass;
using ChordInfo = AcidBassAlgorithm::ChordInfo;

namespace
{
// Ticks of a 4/4 bar at 480 per quarter note. A sixteenth, the grid of the line, is then 120
// ticks.
constexpr int bar = 1920;
constexpr int phrase = 2 * bar;

// Four chords of one bar each, without gaps, so each tick below 4 * bar has exactly one root.
std::vector<ChordInfo> progression()
{
    return { { 9, "Minor", 0, bar }, { 5, "Major", bar, 2 * bar }, { 0, "Major", 2 * bar, 3 * bar }, { 7, "Major", 3 * bar, 4 * bar } };
}

// Sets only the four values that shape the line. No supplied chords are set, since the tests pass
// the context to the generator themselves.
AcidBassAlgorithm::AcidParams paramsWith (const juce::String& source, int slide = 30, double density = 0.5,
                                          const juce::String& accent = "Classic 303")
{
    AcidBassAlgorithm::AcidParams params;
    params.melodySource = source;
    params.slideAmount = slide;
    params.noteDensity = density;
    params.accentPattern = accent;
    return params;
}

// The end tick is exclusive, so a note exactly on a chord change belongs to the new chord. A tick
// outside all chords gives -1.
int rootAt (const std::vector<ChordInfo>& context, int tick)
{
    for (const auto& chord : context)
        if (chord.startTick <= tick && tick < chord.endTick)
            return chord.root;
    return -1;
}

class AcidLineModes : public ::testing::TestWithParam<const char*>
{
};

TEST_P (AcidLineModes, NotesStayInTheBassRangeAndInsideTheTrack)
{
    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        juce::StringArray used;
        const auto line = AcidLineGenerator::generate (progression(), 4 * bar, 480, paramsWith (GetParam()), random, used);

        ASSERT_FALSE (line.empty());
        // Equal start ticks would pass this check, as the comparison only rejects a note that
        // starts before the one in front of it.
        EXPECT_TRUE (std::is_sorted (line.begin(), line.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; }));

        for (const auto& n : line)
        {
            EXPECT_GE (n.pitch, 24);
            EXPECT_LE (n.pitch, 60);
            EXPECT_GE (n.startTick, 0);
            EXPECT_LE (n.startTick + n.durationTicks, 4 * bar);
            EXPECT_GE (n.velocity, 60);
            EXPECT_LE (n.velocity, 127);
            EXPECT_EQ (n.channel, 0);
            // Onsets lie on the sixteenth grid. Slides change how long a note is and never when it
            // starts.
            EXPECT_EQ (n.startTick % 120, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sources, AcidLineModes, ::testing::Values ("Patterns", "Chords"));

TEST (AcidLine, PatternModeKeepsToTheMinorPentatonicOfTheRoot)
{
    // The steps are semitones above the root of the chord sounding at the note. They are the same
    // for major and minor chords, so over the F major bar the third is also 3 and not 4.
    const std::set<int> pentatonic { 0, 3, 5, 7, 10 };
    const auto context = progression();

    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        juce::StringArray used;
        const auto line = AcidLineGenerator::generate (context, phrase, 480, paramsWith ("Patterns"), random, used);

        // Adding 120, a multiple of 12, keeps the value positive before the remainder without
        // changing the result.
        for (const auto& n : line)
            EXPECT_EQ (pentatonic.count ((n.pitch - rootAt (context, n.startTick) + 120) % 12), 1u) << n.pitch << " at " << n.startTick;

        // One line takes one pattern, also when its phrase crosses a chord change.
        EXPECT_EQ (used.size(), 1);
    }
}

TEST (AcidLine, EachLineOfARequestTakesAPatternNotUsedBefore)
{
    MidiAlgorithms::RandomGenerator random (4);
    juce::StringArray used;

    // The list is shared by all calls, which is how a line knows the patterns taken before it. 68
    // calls must therefore give 68 different names.
    for (int i = 0; i < 68; ++i)
        AcidLineGenerator::generate (progression(), phrase, 480, paramsWith ("Patterns"), random, used);

    std::set<juce::String> distinct (used.begin(), used.end());
    EXPECT_EQ (distinct.size(), 68u);

    // With those 68 names in the list a further call must still work and record its pattern, so
    // the list grows to 69.
    AcidLineGenerator::generate (progression(), phrase, 480, paramsWith ("Patterns"), random, used);
    EXPECT_EQ (used.size(), 69);
}

TEST (AcidLine, ShortChordsAndLateChordsAddNoExtraOnsets)
{
    MidiAlgorithms::RandomGenerator random (1);
    const std::vector<ChordInfo> context { { 0, "Major", 0, 200 }, { 5, "Major", 200, phrase }, { 7, "Major", phrase, phrase + bar } };
    // The first chord lasts 200 ticks and adds nothing after its start even at full density. The
    // other one begins at 3840, just past the end of the phrase. The minimum of 0 makes sure no
    // onset is filled in, so only 0 is left.
    const auto onsets = AcidLineGenerator::phraseOnsets ({ context[0], context[2] }, phrase, 120, 1.0, 0, random);

    EXPECT_EQ (onsets, (std::vector<int> { 0 }));
}

TEST (AcidLine, ZeroDensityFillsUpToFourOnsets)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        // Density 0 leaves too few onsets, so more are added until there are four. They must be
        // distinct, or two notes would start together, and the phrase still has to begin on tick
        // 0.
        const auto onsets = AcidLineGenerator::phraseOnsets ({ { 0, "Major", 0, phrase } }, phrase, 120, 0.0, 4, random);

        ASSERT_EQ (onsets.size(), 4u);
        EXPECT_EQ (onsets.front(), 0);
        EXPECT_TRUE (std::is_sorted (onsets.begin(), onsets.end()));
        EXPECT_EQ (std::set<int> (onsets.begin(), onsets.end()).size(), 4u);
    }
}

TEST (AcidLine, SameNeighboursNeverSlideAndFullSlideOverlapsEveryChange)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        juce::StringArray used;
        const auto line = AcidLineGenerator::generate (progression(), phrase, 480, paramsWith ("Patterns", 100, 0.7), random, used);

        // The last note has no successor to slide into, so the loop stops one before it. Writing i
        // + 1 also avoids a wrap below zero if the line is empty.
        for (size_t i = 0; i + 1 < line.size(); ++i)
        {
            const auto gap = line[i + 1].startTick - line[i].startTick;

            if (line[i].pitch == line[i + 1].pitch)
                EXPECT_LE (line[i].durationTicks, (int) (gap * 0.9));
            else
                EXPECT_EQ (line[i].durationTicks, gap + 1);
        }
    }
}

TEST (AcidLine, FourOnTheFloorAccentsEveryBeatOfThePhrase)
{
    MidiAlgorithms::RandomGenerator random (6);
    juce::StringArray used;
    const auto line =
        AcidLineGenerator::generate (progression(), phrase, 480, paramsWith ("Chords", 30, 1.0, "Four-on-Floor"), random, used);

    // At full density each sixteenth gets an onset: 3840 / 120 = 32.
    ASSERT_EQ (line.size(), 32u);
    for (const auto& n : line)
    {
        // Position within the bar from 0 to 15. The beats are 0, 4, 8 and 12, and the second bar
        // counts from 0 again.
        const auto sixteenth = (n.startTick / 120) % 16;

        if (sixteenth % 4 == 0)
        {
            // The accented range begins above the end of the plain one, 99, so an accent can be
            // told from the random spread of the velocities.
            EXPECT_GE (n.velocity, 110);
            EXPECT_LE (n.velocity, 124);
        }
        else
        {
            EXPECT_GE (n.velocity, 85);
            EXPECT_LE (n.velocity, 99);
        }
    }
}

TEST (AcidLine, AOneBarTrackKeepsOnlyTheFirstBar)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        juce::StringArray used;
        // The phrase is twice as long as this track, so its second bar must go. At full slide a
        // note may reach one tick past the next onset, and that tick must not cross the end
        // either.
        const auto line = AcidLineGenerator::generate (progression(), bar, 480, paramsWith ("Patterns", 100), random, used);

        for (const auto& n : line)
            EXPECT_LE (n.startTick + n.durationTicks, bar);
    }
}

TEST (AcidLine, LaterCopiesVaryTheirVelocitiesALittle)
{
    MidiAlgorithms::RandomGenerator random (10);
    juce::StringArray used;
    // Accents are off, so velocities of the first phrase stay in the plain range and a difference
    // in a copy comes only from its own variation.
    const auto params = paramsWith ("Patterns", 0, 0.5, "None");
    const auto line = AcidLineGenerator::generate (progression(), 4 * phrase, 480, params, random, used);

    std::vector<MidiAlgorithms::NoteEvent> first;
    for (const auto& n : line)
        if (n.startTick < phrase)
            first.push_back (n);

    for (const auto& n : line)
    {
        if (n.startTick < phrase)
        {
            EXPECT_GE (n.velocity, 85);
            EXPECT_LE (n.velocity, 99);
            continue;
        }

        // A copy is matched to its source by the position in the phrase: an onset at 4080 belongs
        // to 4080 % 3840 = 240.
        const auto original =
            std::find_if (first.begin(), first.end(), [&] (const auto& f) { return f.startTick == n.startTick % phrase; });
        ASSERT_NE (original, first.end());
        // Pitches are copied as they are, even in bars 3 and 4, where the context has other chords
        // than in bars 1 and 2.
        EXPECT_EQ (n.pitch, original->pitch);
        EXPECT_LE (std::abs (n.velocity - original->velocity), 10);
    }
}

TEST (AcidLine, TheSameSeedRepeatsTheLine)
{
    MidiAlgorithms::RandomGenerator a (77), b (77);
    // Each generator needs its own list. With a shared one the second call would avoid the pattern
    // of the first and give another line despite the same seed.
    juce::StringArray usedA, usedB;
    const auto first = AcidLineGenerator::generate (progression(), 4 * bar, 480, paramsWith ("Patterns"), a, usedA);
    const auto second = AcidLineGenerator::generate (progression(), 4 * bar, 480, paramsWith ("Patterns"), b, usedB);

    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].pitch, second[i].pitch);
        EXPECT_EQ (first[i].startTick, second[i].startTick);
        EXPECT_EQ (first[i].durationTicks, second[i].durationTicks);
        EXPECT_EQ (first[i].velocity, second[i].velocity);
    }
}
} // namespace
