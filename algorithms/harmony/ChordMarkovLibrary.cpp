/*
 * Builds a chord progression by walking a weighted table of scale degrees. generateProgression
 * gets its table from weightedMatrix, which multiplies the genre's record by the mood's, then lets
 * drawColumn pick each following degree and writes the cadence last. Nothing is kept between
 * calls, so the result rests on the arguments and the state of the caller's generator.
 */
#include "algorithms/harmony/ChordMarkovLibrary.h"

namespace
{
// Rows stand in the numeric order of ScaleMode, because scaleOf indexes them by the enum value:
// dorian is 2 and takes the third row.
constexpr std::array<std::array<int, 7>, ChordMarkovLibrary::numScaleModes> modeScales { {
    { 0, 2, 4, 5, 7, 9, 11 }, // major
    { 0, 2, 3, 5, 7, 8, 10 }, // minor
    { 0, 2, 3, 5, 7, 9, 10 }, // dorian
    { 0, 2, 4, 5, 7, 9, 10 }, // mixolydian
    { 0, 1, 3, 5, 7, 8, 10 }, // phrygian
    { 0, 2, 4, 6, 7, 9, 11 }, // lydian
} };

/** The first column of `row` other than `skipped` whose running sum, divided by `total`, reaches
    `g`; the last column with any weight when rounding leaves every sum just short of it. */
int drawColumn (const std::array<float, 7>& row, int skipped, float total, float g)
{
    float running = 0.0f;
    int lastWeighted = -1;

    for (int j = 0; j < 7; ++j)
    {
        if (j == skipped)
            continue;

        running += row[(size_t) j];

        if (row[(size_t) j] > 0.0f)
            lastWeighted = j;

        // The weight test matters when g is 0: a leading column of zero weight would otherwise
        // satisfy 0 >= 0 and be drawn.
        if (row[(size_t) j] > 0.0f && running / total >= g)
            return j;
    }

    return lastWeighted;
}
} // namespace

const ChordMarkovLibrary::GenreMatrix& ChordMarkovLibrary::matrixFor (MusicGenre::Genre genre) noexcept
{
    switch (genre)
    {
        case MusicGenre::Techno: return TECHNO_MATRIX;
        case MusicGenre::HipHop: return HIPHOP_MATRIX;
        case MusicGenre::Trap:   return TRAP_MATRIX;
        case MusicGenre::RnB:    return RNB_MATRIX;
        case MusicGenre::House:
        default:                         return HOUSE_MATRIX;
    }
}

const ChordMarkovLibrary::MoodProfile& ChordMarkovLibrary::moodProfileFor (Mood mood) noexcept
{
    switch (mood)
    {
        case dark:       return MOOD_DARK;
        case driving:    return MOOD_DRIVING;
        case uplifting:  return MOOD_UPLIFTING;
        case dreamy:     return MOOD_DREAMY;
        case aggressive: return MOOD_AGGRESSIVE;
        case none:
        default:         return MOOD_NONE;
    }
}

ChordMarkovLibrary::ScaleMode ChordMarkovLibrary::modeFromString (const juce::String& text)
{
    const auto name = text.toLowerCase();

    if (name == "major")
        return major;
    if (name == "dorian")
        return dorian;
    if (name == "mixolydian")
        return mixolydian;
    if (name == "phrygian")
        return phrygian;
    if (name == "lydian")
        return lydian;
    return minor;
}

ChordMarkovLibrary::Mood ChordMarkovLibrary::moodFromString (const juce::String& text)
{
    const auto name = text.toLowerCase();

    if (name == "dark")
        return dark;
    if (name == "driving")
        return driving;
    if (name == "uplifting")
        return uplifting;
    if (name == "dreamy")
        return dreamy;
    if (name == "aggressive" || name == "aggro")
        return aggressive;
    return none;
}

const std::array<int, 7>& ChordMarkovLibrary::scaleOf (ScaleMode mode) noexcept
{
    const auto index = (int) mode >= 0 && (int) mode < numScaleModes ? (int) mode : (int) minor;
    return modeScales[(size_t) index];
}

juce::String ChordMarkovLibrary::qualityModeOf (ScaleMode mode)
{
    // The split follows the third of each scale: 4 semitones in the three major-like rows of
    // modeScales, 3 in the rest.
    return mode == major || mode == mixolydian || mode == lydian ? "Major" : "Minor";
}

ChordMarkovLibrary::WeightedMatrix ChordMarkovLibrary::weightedMatrix (MusicGenre::Genre genre, Mood mood) noexcept
{
    const auto& matrix = matrixFor (genre);
    const auto& profile = moodProfileFor (mood);
    WeightedMatrix weighted {};

    for (int r = 0; r < 7; ++r)
    {
        float sum = 0.0f;

        for (int j = 0; j < 7; ++j)
        {
            auto w = matrix.transitions[r][j] * profile.weights[j];

            if (j == r)
                w *= profile.repeatFactor * (1.0f + matrix.repeatBias + profile.repeatBias);

            weighted[(size_t) r][(size_t) j] = w;
            sum += w;
        }

        if (sum > 0.0f)
            for (auto& w : weighted[(size_t) r])
                w /= sum;
    }

    return weighted;
}

std::vector<int> ChordMarkovLibrary::generateProgression (MusicGenre::Genre genre, Mood mood, int count, juce::Random& random)
{
    const auto n = count < 1 ? 4 : count;
    const auto weighted = weightedMatrix (genre, mood);

    int current = 0;

    // About seven progressions in ten open on I; the others draw their opening from row I, the one
    // place where a repeat weight affects the result.
    if (random.nextFloat() > 0.7f)
    {
        const auto g = random.nextFloat();
        float running = 0.0f;

        for (int j = 0; j < 7; ++j)
        {
            running += weighted[0][(size_t) j];

            if (running >= g)
            {
                current = j;
                break;
            }
        }
    }

    std::vector<int> degrees;
    degrees.reserve ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        degrees.push_back (current);

        const auto g = random.nextFloat();
        const auto& row = weighted[(size_t) current];
        // The current degree is left out of the total as well as of the draw, so the remaining
        // weights still cover the whole range of g.
        float others = 0.0f;

        for (int j = 0; j < 7; ++j)
            if (j != current)
                others += row[(size_t) j];

        // The fallback adds 1 to 6 modulo 7 and so cannot land on the current degree: from 5, a
        // draw of 3 gives (5 + 3 + 1) % 7 = 2.
        const auto next = others > 0.0f ? drawColumn (row, current, others, g) : -1;
        // A row with no weight off its own degree still moves on, to any other degree.
        current = next >= 0 ? next : (current + random.nextInt (6) + 1) % 7;
    }

    const auto genreIndex = (int) MusicGenre::genreFromIndex ((int) genre);
    const auto cadenceLength = CADENCES[(size_t) (genreIndex * 3 + 2)];

    // At least two drawn chords stay in front of the cadence, so House needs four or more. The
    // chord just before it is not redrawn: a drawn VI followed by House's VI, VII gives VI twice.
    if (cadenceLength > 0 && n > cadenceLength + 1)
        for (int i = 0; i < cadenceLength; ++i)
            if (const auto degree = CADENCES[(size_t) (genreIndex * 3 + i)]; degree >= 0)
                degrees[(size_t) (n - cadenceLength + i)] = degree;

    return degrees;
}
