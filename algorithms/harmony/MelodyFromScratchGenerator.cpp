/*
 * Turns a randomly chosen step pattern into a melody clip. generate checks the tempo, draws a
 * pattern whose raw steps end near their start, and picks a start note close to the root. For each
 * later note it adds the next step to the note before, snaps the sum to the scale, moves it by
 * octaves towards that note and draws a length. Small lookups turn the option names into weights
 * and phrase settings, with a default for unknown names. The order of the random draws is part of
 * the result for a given seed.
 */
#include "algorithms/harmony/MelodyFromScratchGenerator.h"

#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/common/PitchClass.h"
#include "algorithms/harmony/ChordMarkovLibrary.h"
#include "algorithms/harmony/MelodyLibrary.h"
#include "algorithms/harmony/ScratchClipWriter.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace
{
struct LengthWeight
{
    int ticks;
    float weight;
};

using LengthProfile = std::array<LengthWeight, 5>;

constexpr LengthProfile shortR { { { 120, 0.25f }, { 240, 0.5f }, { 360, 0.15f }, { 480, 0.1f }, { 960, 0.0f } } };
constexpr LengthProfile mediumR { { { 120, 0.05f }, { 240, 0.25f }, { 360, 0.15f }, { 480, 0.45f }, { 960, 0.1f } } };
constexpr LengthProfile longR { { { 120, 0.0f }, { 240, 0.03f }, { 360, 0.07f }, { 480, 0.45f }, { 960, 0.45f } } };
constexpr LengthProfile mixedR { { { 120, 0.1f }, { 240, 0.3f }, { 360, 0.15f }, { 480, 0.3f }, { 960, 0.15f } } };

const LengthProfile& profileFor (const juce::String& name)
{
    if (name == "Short")
        return shortR;
    if (name == "Medium")
        return mediumR;
    if (name == "Long")
        return longR;
    return mixedR;
}

struct Phrasing
{
    int notesPerPhrase; ///< 0: no phrases
    int restTicks;
    float soundingFactor;
};

Phrasing phrasingFor (const juce::String& name)
{
    if (name == "Tight")
        return { 5, 120, 0.88f };
    if (name == "Natural")
        return { 4, 240, 0.75f };
    if (name == "Loose")
        return { 3, 360, 0.6f };
    return { 0, 0, 1.0f };
}

constexpr int lowestNote = 48, highestNote = 84, barTicks = 1920, notesPerBar = 7;

int slotLength (const LengthProfile& profile, juce::Random& random)
{
    float total = 0.0f;
    for (const auto& entry : profile)
        total += entry.weight;

    const auto r = random.nextFloat() * total;
    float running = 0.0f;

    for (const auto& entry : profile)
    {
        running += entry.weight;
        if (running >= r)
            return entry.ticks;
    }

    return profile.front().ticks;
}

/** A pattern whose line over `steps` steps ends within six semitones of its start, tried 20
    times; then whatever the next draw gives. */
const MelodyLibrary::PatternEntry& choosePattern (int numBars, MidiAlgorithms::RandomGenerator& patternRandom)
{
    if (numBars < 1)
        return *MelodyLibrary::selectRandom (patternRandom);

    const auto steps = numBars * notesPerBar - 1;

    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto* pattern = MelodyLibrary::selectRandom (patternRandom);

        // Drift counts raw steps only; snapping and octave moves in generate can still carry the
        // line further.
        if (std::llabs (MelodyLibrary::drift (*pattern, steps)) <= 6)
            return *pattern;
    }

    return *MelodyLibrary::selectRandom (patternRandom);
}

// Needs high - low of at least 11; in a narrower range the second loop could push a pitch below
// low again.
int intoRange (int pitch, int low, int high) noexcept
{
    while (pitch < low)
        pitch += 12;
    while (pitch > high)
        pitch -= 12;
    return pitch;
}
} // namespace

int MelodyFromScratchGenerator::snapToScale (int pitch, const MidiAlgorithms::ScaleInfo& scale)
{
    if (scale.intervals.empty() || scale.containsPitch (pitch))
        return pitch;

    for (int distance = 1; distance <= 6; ++distance)
    {
        if (scale.containsPitch (pitch + distance))
            return pitch + distance;
        if (scale.containsPitch (pitch - distance))
            return pitch - distance;
    }

    return pitch;
}

juce::MidiBuffer MelodyFromScratchGenerator::generate (int keyIndex,
                                                       const juce::String& modeName,
                                                       const juce::String& noteLengthName,
                                                       const juce::String& phrasingName,
                                                       int numBars,
                                                       double bpm,
                                                       double sampleRate,
                                                       juce::Random& random)
{
    if (! (bpm > 0.0) || ! (sampleRate > 0.0) || ! std::isfinite (bpm) || ! std::isfinite (sampleRate))
        return {};

    const auto key = PitchClass::of (keyIndex);
    const auto& intervals = ChordMarkovLibrary::scaleOf (ChordMarkovLibrary::modeFromString (modeName));
    const MidiAlgorithms::ScaleInfo scale { key, {}, std::vector<int> (intervals.begin(), intervals.end()) };

    // One draw from the caller seeds a separate engine, so the number of tries in choosePattern
    // does not shift the later draws for start note and lengths.
    MidiAlgorithms::RandomGenerator patternRandom ((juce::uint64) random.nextInt64());
    const auto bars = juce::jmin (numBars, maximumBars);
    const auto& pattern = choosePattern (bars, patternRandom);

    const auto base = intoRange (key + 60, lowestNote, 72);
    // The draw gives an offset of -4 to +4 semitones; with key 0 the pitch is 56 to 64 before
    // snapping.
    const auto startNote = snapToScale (juce::jlimit (lowestNote, highestNote, base + random.nextInt (9) - 4), scale);

    const auto& profile = profileFor (noteLengthName);
    const auto phrasing = phrasingFor (phrasingName);

    // Tested after the draws above, so a call without bars still advances random.
    if (bars <= 0)
        return {};

    const auto clipEnd = bars * barTicks;
    const auto maximumNotes = bars * notesPerBar;
    std::vector<MidiAlgorithms::NoteEvent> notes;

    int tick = 0, previous = startNote, step = 0;

    for (int k = 1; tick < clipEnd; ++k)
    {
        const auto candidate = k == 1 ? startNote : previous + pattern.intervals[step++ % pattern.count];
        auto q = intoRange (snapToScale (candidate, scale), lowestNote, highestNote);

        // Takes the octave nearer to the previous note: from 60, a step to 67 becomes 55, five
        // semitones away instead of seven. The bounds 73 and 60 keep the moved note within 48 to
        // 84, and a tie at six changes nothing.
        if (q < 73 && std::abs (q + 12 - previous) < std::abs (q - previous))
            q += 12;
        else if (q >= 60 && std::abs (q - 12 - previous) < std::abs (q - previous))
            q -= 12;

        const auto length = slotLength (profile, random);

        // A tail shorter than 120 ticks gets no note, although a length was already drawn for it.
        if (clipEnd - tick < 120)
            break;

        const auto slot = juce::jmin (length, clipEnd - tick);
        const auto endsPhrase = phrasing.notesPerPhrase > 0 && k % phrasing.notesPerPhrase == 0;
        const auto factor = endsPhrase ? phrasing.soundingFactor * 0.7f : phrasing.soundingFactor;
        const auto rest = endsPhrase ? phrasing.restTicks : 0;
        // A phrase end under "Tight" with a slot of 240 sounds for 240 * 0.88 * 0.7, cut to 147
        // ticks.
        const auto sounding = juce::jmax (60, (int) ((float) slot * factor));

        notes.push_back ({ q, tick, sounding, 100, 0 });

        if (k >= maximumNotes)
            break;

        tick += slot + rest;
        previous = q;
    }

    return ScratchClipWriter::toBuffer (notes, bpm, sampleRate);
}
