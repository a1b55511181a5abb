// The one request an Easy tab click sends, for every input type, action and sub-choice.

#include "ui/quick/QuickshotRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using Choices = QuickshotRequest::Choices;

/** A random source that answers from a script and notes every bound it was asked for. */
struct ScriptedRandom
{
    // Consumed from the front, one per draw. Once the script runs out, each further draw gets 0,
    // so a surplus draw still completes and shows up in the bounds instead.
    std::vector<int> answers;
    std::vector<int> bounds;

    // The returned function keeps a pointer to this object, so the object must stay alive and in
    // place for as long as the source may be called.
    QuickshotRequest::RandomSource source()
    {
        return [this] (int upper)
        {
            bounds.push_back (upper);
            // The empty check comes first because calling front() on an empty vector is undefined
            // behaviour.
            const auto answer = answers.empty() ? 0 : answers.front();
            if (! answers.empty())
                answers.erase (answers.begin());
            return answer;
        };
    }
};

struct Case
{
    const char* name;
    // Applied to default choices, so a row sets only what differs from them. A row that sets
    // neither inputType nor action tests input 0 with action 0.
    std::function<void (Choices&)> choose;
    std::vector<int> draws;          ///< the scripted answers
    // Compared as a whole, so a missing, additional or reordered draw fails the row even when the
    // resulting properties happen to match.
    std::vector<int> expectedBounds; ///< the draws asked for, in order
    const char* id;
    // The type of each value matters as well as its text: "48" and 48 are different expectations
    // here.
    std::vector<std::pair<const char*, juce::var>> properties; ///< after the two common ones, in order
};

// Input and action are set before the callback runs, so the callback has the last word on every
// field.
Choices with (int input, int action, std::function<void (Choices&)> more = {})
{
    Choices c;
    c.inputType = input;
    c.action = action;
    if (more)
        more (c);
    return c;
}

// Start, end and tempo. The length is 5.0 - 1.0 = 4 s, which at 120 beats per minute is 8 beats,
// or two bars of four. The start is not 0, so sending the end in place of the length would be
// noticed.
const QuickshotRequest::Loop twoBars { 1.0, 5.0, 120.0 };

const std::vector<Case>& cases()
{
    using P = std::vector<std::pair<const char*, juce::var>>;
    // Built on the first call and shared by later ones. The percentages and counts differ between
    // many rows so that a value taken from the wrong field stands out.
    static const std::vector<Case> all {
        // Chords input.
        { "ChordsChangeShuffle",
          [] (Choices& c) { c.chordVariationAmount = 37; },
          {},
          {},
          "chordmelodyshuffle",
          P { { "mode", "Chords" }, { "depth", "37" }, { "keepEnd", "true" } } },
        { "ChordsChangeVary",
          [] (Choices& c) { c.variationType = "Vary"; },
          {},
          {},
          "melodyvariationy",
          P { { "intensity", "50" }, { "rhythm", "Preserve" }, { "tonality", "In Key" } } },
        { "ChordsMelodyDefaults",
          [] (Choices& c) { c.action = 1; },
          {},
          {},
          "chord2melody",
          P { { "source", "Patterns" },
              { "density", "50" },
              { "noteLength", "60" },
              { "lowNote", 48 },
              { "highNote", 72 },
              { "phrasing", "None/Legato" } } },
        { "ChordsMelodyRandomLoose",
          [] (Choices& c)
          {
              c.action = 1;
              c.melodySource = "Random";
              c.phrasing = "Loose";
              c.melodyDensity = 80;
              c.noteLength = 10;
          },
          {},
          {},
          "chord2melody",
          P { { "source", "Random" },
              { "density", "80" },
              { "noteLength", "10" },
              { "lowNote", 48 },
              { "highNote", 72 },
              { "phrasing", "Loose" } } },

        // Melody input.
        { "MelodyChangeMarkov",
          [] (Choices& c)
          {
              // The density is drawn here: a bound of 40 allows 0 to 39, and the scripted 39 gives
              // 30 + 39 = 69, the top of the range.
              c.inputType = 1;
              c.tonality = "Stick to notes";
              c.melodyVariationAmount = 90;
              c.melodyDensity = 5; // never read by this row
          },
          { 39 },
          { 40 },
          "melodyvariationmarkov",
          P { { "variation", "90" }, { "tonality", "Stick to notes" }, { "density", "69" } } },
        { "MelodyChangeVariationY",
          [] (Choices& c)
          {
              c.inputType = 1;
              c.melodyAlgorithmIndex = 1;
              c.tonality = "Free";
          },
          {},
          {},
          "melodyvariationy",
          P { { "intensity", "50" }, { "rhythm", "Preserve" }, { "tonality", "Free" } } },
        { "MelodyChordsTriadSustained",
          [] (Choices& c)
          {
              // Two draws in a fixed order: the first picks the sustained pattern (2 gives
              // "Sustained 0.50 bar"), the second the harmonic variation (0 gives "None").
              // Swapping the draws would change both properties, though the bounds would still
              // match.
              c.inputType = 1;
              c.action = 1;
          },
          { 2, 0 },
          { 3, 3 },
          "chordgen",
          P { { "complexity", "triads" }, { "rhythmPattern", "Sustained 0.50 bar" }, { "harmonicVariation", "None" } } },
        { "MelodyChords7thStabs",
          [] (Choices& c)
          {
              c.inputType = 1;
              c.action = 1;
              // The choice's label is not what is sent: "7th (4)" becomes "7ths".
              c.complexity = "7th (4)";
              c.rhythm = "Stabs";
          },
          { 1, 2 },
          { 3, 3 },
          "chordgen",
          P { { "complexity", "7ths" }, { "rhythmPattern", "House Stab" }, { "harmonicVariation", "Full" } } },
        { "MelodyChords9thFollow",
          [] (Choices& c)
          {
              c.inputType = 1;
              c.action = 1;
              c.complexity = "9th (5)";
              // Following the melody has no pattern to pick, so the only draw is the harmonic
              // variation, where 1 gives "Subtle". A needless pattern draw would make the bounds {
              // 3, 3 }.
              c.rhythm = "Follow";
          },
          { 1 },
          { 3 },
          "chordgen",
          P { { "complexity", "9ths" }, { "rhythmPattern", "Follow melody" }, { "harmonicVariation", "Subtle" } } },

        // The bassline, from either input.
        { "BassRoot",
          [] (Choices& c)
          {
              c.action = 2;
              c.bassDensity = 99; // the root-note rows draw their density
          },
          { 0 },
          { 40 },
          "bassfromchord",
          P { { "pattern", "Root Notes" }, { "density", "30" }, { "octave", "1" }, { "octaveEnabled", "true" } } },
        { "BassWalkingFromMelody",
          [] (Choices& c)
          {
              // The melody input reaches the same algorithm as the chords input for this action.
              // The density is 30 + 12 = 42.
              c.inputType = 1;
              c.action = 2;
              c.bassStyle = "Walking";
          },
          { 12 },
          { 40 },
          "bassfromchord",
          P { { "pattern", "Walking" }, { "density", "42" }, { "octave", "1" }, { "octaveEnabled", "true" } } },
        { "BassRolling",
          [] (Choices& c)
          {
              c.action = 2;
              c.bassStyle = "Rolling";
          },
          { 5 },
          { 40 },
          "bassfromchord",
          P { { "pattern", "Rolling" }, { "density", "35" }, { "octave", "1" }, { "octaveEnabled", "true" } } },
        { "BassMelodicPatterns",
          [] (Choices& c)
          {
              c.action = 2;
              // With this bass type the density comes from the user's bassDensity, so no draw is
              // expected for it.
              c.bassTypeIndex = 1;
              c.bassStyle = "Patterns";
              c.bassDensity = 44;
              c.noteLength = 70;
          },
          {},
          {},
          "chord2melody",
          P { { "source", "Patterns" }, { "lowNote", 36 }, { "highNote", 59 }, { "density", "44" }, { "noteLength", "70" } } },
        { "BassMelodicAcidFromMelody",
          [] (Choices& c)
          {
              c.inputType = 1;
              c.action = 2;
              c.bassTypeIndex = 1;
              // The first draw, out of 4, picks the accent pattern and the second, out of 10, is
              // sent directly as the slide amount. The density becomes a fraction written as text:
              // 37 / 100 gives "0.37".
              c.bassStyle = "Acid";
              c.bassDensity = 37;
          },
          { 1, 9 },
          { 4, 10 },
          "acidbass",
          P { { "melodySource", "Patterns" },
              { "accentPattern", "Classic 303" },
              { "slideAmount", "9" },
              { "noteDensity", "0.37" },
              { "lowNote", 36 } } },
        { "BassMelodicTamrix",
          [] (Choices& c)
          {
              c.action = 2;
              c.bassTypeIndex = 1;
              c.bassStyle = "Tamrix";
              // One choice fills two properties, density and slideDensity.
              c.bassDensity = 61;
          },
          {},
          {},
          "bassfromchord",
          P { { "pattern", "Tamrix Style" },
              { "density", "61" },
              { "octave", "1" },
              { "octaveEnabled", "true" },
              { "slideDensity", "61" } } },
        { "BassMelodicUnknownStyleIsTamrix",
          [] (Choices& c)
          {
              c.action = 2;
              c.bassTypeIndex = 1;
              c.bassStyle = "Root"; // left over from the other bass type
          },
          {},
          {},
          "bassfromchord",
          P { { "pattern", "Tamrix Style" },
              { "density", "50" },
              { "octave", "1" },
              { "octaveEnabled", "true" },
              { "slideDensity", "50" } } },
    };
    return all;
}

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

class QuickshotRequestTable : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (QuickshotRequestTable, ChoosesOneAlgorithmAndFillsItsPropertiesInOrder)
{
    const auto& c = GetParam();
    Choices choices;
    choices.variationCount = 3;
    c.choose (choices);

    // A named local, because the source points back into it and its bounds are read after the
    // build.
    ScriptedRandom random { c.draws, {} };
    // The lane is empty, so no chord properties are added and the count of the row's properties
    // plus two holds.
    const auto request = QuickshotRequest::build (choices, {}, twoBars, random.source());
    ASSERT_TRUE (request.has_value());

    EXPECT_EQ (request->algorithmIds, juce::StringArray (c.id));
    EXPECT_EQ (random.bounds, c.expectedBounds);

    // This is null when the var holds no object, hence the assertion before it is used.
    auto* object = request->params.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    // A fatal check: the loop below indexes by the row's size, and a surplus property must fail
    // too.
    ASSERT_EQ (properties.size(), (int) c.properties.size() + 2);

    EXPECT_EQ (properties.getName (0).toString(), "variationCount");
    // The type is checked separately because a var holding the text "3" also converts to the int
    // 3.
    EXPECT_TRUE (properties.getValueAt (0).isInt());
    EXPECT_EQ ((int) properties.getValueAt (0), 3);
    EXPECT_EQ (properties.getName (1).toString(), "loopDurationSeconds");
    EXPECT_TRUE (properties.getValueAt (1).isDouble());
    EXPECT_DOUBLE_EQ ((double) properties.getValueAt (1), 4.0);

    for (size_t i = 0; i < c.properties.size(); ++i)
    {
        const auto& [name, value] = c.properties[i];
        const auto& actual = properties.getValueAt ((int) i + 2);
        EXPECT_EQ (properties.getName ((int) i + 2).toString(), name) << i;
        // Comparing as text treats 48 and "48" as equal, so the two type checks after it are
        // needed to tell them apart.
        EXPECT_EQ (actual.toString(), value.toString()) << name;
        // Counts and note numbers go as integers, every other value as text.
        EXPECT_EQ (actual.isInt(), value.isInt()) << name;
        EXPECT_EQ (actual.isString(), value.isString()) << name;
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (EveryInputActionAndSubChoice, QuickshotRequestTable, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });

TEST (QuickshotRequest, ChordsOfTheLaneAreClippedToTheLoopAndCarryTheirTempo)
{
    const std::vector<AlgorithmInput::Chord> lane {
        { 9, "Minor", 0.0, 2.0 },   // starts before the loop: clipped to its start
        { 5, "Major", 2.0, 4.5 },   // inside
        { 7, "Dom7", 4.9999, 6.0 }, // overlaps by 0.0001 s: left out
        { 0, "Major", 5.0, 7.0 },   // after the loop
    };
    // A tempo other than the 120 used elsewhere, so a fixed value could not pass for the loop's
    // own.
    const QuickshotRequest::Loop loop { 1.0, 5.0, 96.0 };

    const auto request = QuickshotRequest::build (Choices {}, lane, loop, [] (int) { return 0; });
    ASSERT_TRUE (request.has_value());
    const auto chords = request->params.getProperty ("precomputedChords", {});
    ASSERT_TRUE (chords.isArray());
    // Fatal, since the elements are indexed below.
    ASSERT_EQ (chords.size(), 2);

    EXPECT_EQ ((int) chords[0].getProperty ("root", -1), 9);
    EXPECT_EQ (chords[0].getProperty ("type", {}).toString(), "Minor");
    // Times are sent relative to the loop's start. The first chord, 0.0 to 2.0, is clipped to 1.0
    // to 2.0 and then shifted by 1.0, giving 0.0 to 1.0. The second, 2.0 to 4.5, is only shifted,
    // giving 1.0 to 3.5.
    EXPECT_DOUBLE_EQ ((double) chords[0].getProperty ("startTime", -1.0), 0.0);
    EXPECT_DOUBLE_EQ ((double) chords[0].getProperty ("endTime", -1.0), 1.0);
    EXPECT_DOUBLE_EQ ((double) chords[1].getProperty ("startTime", -1.0), 1.0);
    EXPECT_DOUBLE_EQ ((double) chords[1].getProperty ("endTime", -1.0), 3.5);
    EXPECT_TRUE (chords[1].getProperty ("startTime", {}).isDouble());

    const auto tempo = request->params.getProperty ("chordTempo", {});
    EXPECT_TRUE (tempo.isDouble());
    EXPECT_DOUBLE_EQ ((double) tempo, 96.0);

    // The chords come last, after the action's own properties.
    const auto& properties = request->params.getDynamicObject()->getProperties();
    EXPECT_EQ (properties.getName (properties.size() - 2).toString(), "precomputedChords");
    EXPECT_EQ (properties.getName (properties.size() - 1).toString(), "chordTempo");
}

TEST (QuickshotRequest, WithoutChordsInTheLoopNeitherChordsNorTheirTempoAreSent)
{
    // An empty lane, and one whose only chord starts at 6.0, after the loop's end at 5.0, must
    // give the same result.
    for (const auto& lane : { std::vector<AlgorithmInput::Chord> {}, std::vector<AlgorithmInput::Chord> { { 0, "Major", 6.0, 8.0 } } })
    {
        const auto request = QuickshotRequest::build (Choices {}, lane, twoBars, [] (int) { return 0; });
        ASSERT_TRUE (request.has_value());
        EXPECT_FALSE (request->params.hasProperty ("precomputedChords"));
        EXPECT_FALSE (request->params.hasProperty ("chordTempo"));
    }
}

TEST (QuickshotRequest, AnEmptyOrUnsetLoopIsNeverSent)
{
    const double nan = std::nan ("");
    // Zero length at 0 and elsewhere, end before start, and non-finite bounds. Comparisons with
    // NaN are false, so a plain "end <= start" test would let NaN through, and an infinite end is
    // greater than any finite start.
    const QuickshotRequest::Loop loops[] {
        { 0.0, 0.0, 120.0 }, { 2.0, 2.0, 120.0 }, { 3.0, 1.0, 120.0 },
        { nan, 4.0, 120.0 }, { 0.0, nan, 120.0 }, { 0.0, std::numeric_limits<double>::infinity(), 120.0 }
    };
    for (const auto& loop : loops)
        EXPECT_FALSE (QuickshotRequest::build (Choices {}, {}, loop).has_value()) << loop.start << " " << loop.end;
}

TEST (QuickshotRequest, TheSharedGeneratorDrawsTheMarkovDensityFrom30To69)
{
    auto choices = with (1, 0);
    std::set<int> seen;
    // With 40 equally likely values, the chance that 2000 draws miss a given one is (39/40)^2000,
    // about 1 in 10^22, so the check of both ends does not fail by chance.
    for (int i = 0; i < 2000; ++i)
    {
        // No source is passed, so this exercises the default one rather than a script.
        const auto request = QuickshotRequest::build (choices, {}, twoBars);
        ASSERT_TRUE (request.has_value());
        const auto density = request->params.getProperty ("density", {}).toString();
        seen.insert (density.getIntValue());
        // The text must survive a round trip through an int, which rejects forms such as "42.0" or
        // an empty string.
        ASSERT_EQ (density, juce::String (density.getIntValue()));
    }
    // A set is ordered, so its first and last elements are the smallest and largest densities
    // seen. The values between them are not checked individually.
    EXPECT_EQ (*seen.begin(), 30);
    EXPECT_EQ (*seen.rbegin(), 69);
}

TEST (QuickshotRequest, ACountOutsideOneToEightIsBroughtIntoIt)
{
    // Each pair is the count asked for and the count sent: zero and negative counts rise to 1, 8
    // stays as the upper limit, and 40 drops to 8.
    for (const auto& [count, sent] : std::vector<std::pair<int, int>> { { 0, 1 }, { -3, 1 }, { 8, 8 }, { 40, 8 } })
    {
        // The capture is written as count = count because a structured binding cannot be captured
        // directly by name before C++20.
        auto choices = with (0, 0, [count = count] (Choices& c) { c.variationCount = count; });
        const auto request = QuickshotRequest::build (choices, {}, twoBars);
        ASSERT_TRUE (request.has_value());
        EXPECT_EQ ((int) request->params.getProperty ("variationCount", {}), sent);
    }
}
