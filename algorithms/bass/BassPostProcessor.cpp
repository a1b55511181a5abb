/*
 * Finishes a generated bass line: it edits the notes in place and appends bend events derived from
 * them. The pitch steps run before the slide and bend steps, because both of those measure the
 * distance between neighbouring notes and need final pitches. Neighbours are taken by position in
 * the list, so the order in which the style made the notes matters. The random steps share one
 * generator, so adding or dropping a draw changes everything drawn after it.
 */
#include "algorithms/bass/BassPostProcessor.h"

#include "algorithms/bass/BassChordAnalysis.h"

namespace
{
constexpr int bendCentre = 8192;
constexpr int bendMaximum = 16383;
// Two of these steps span the distance from the centre to either end of the range, so a full bend
// counts as two semitones.
constexpr int bendPerSemitone = 4096;

bool isRolling (int style) noexcept
{
    return style == BassFromChordAlgorithm::rolling8thStyle || style == BassFromChordAlgorithm::rolling16thStyle;
}

bool inBassRange (int pitch) noexcept
{
    return pitch >= BassChordAnalysis::lowestBassPitch && pitch <= BassChordAnalysis::highestBassPitch;
}

float slideChance (const BassFromChordAlgorithm::BassGenerationParams& params) noexcept
{
    // A slide density of 0 to 100 gives a chance of 0 to 0.6. A negative one hands the choice to
    // the note density, where 0.5 gives 0.45.
    if (params.slideDensity >= 0)
        return (float) params.slideDensity / 100.0f * 0.6f;

    return (float) params.density * 0.3f + 0.3f;
}
} // namespace

void BassPostProcessor::apply (Notes& notes, Bends& pitchBends, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    if (params.octaveEnabled)
        placeOctave (notes, params.octave);

    randomiseOctavesAndVelocities (notes, params, generator);

    if (params.style == BassFromChordAlgorithm::tamrixStyle)
        addSlides (notes, pitchBends, params, generator);

    if (params.style == BassFromChordAlgorithm::pitchBenderStyle)
        addPitchBends (notes, pitchBends, params);
}

void BassPostProcessor::placeOctave (Notes& notes, int octave)
{
    if (notes.empty())
        return;

    auto lowest = notes.front().pitch;

    for (const auto& note : notes)
        lowest = juce::jmin (lowest, note.pitch);

    // Integer division finds the octave of the lowest note. With a lowest pitch of 40 and octave 0
    // the shift is 12 * (0 + 2 - 3) = -12, which puts it at 28.
    const auto shift = 12 * (octave + 2 - lowest / 12);

    for (auto& note : notes)
        note.pitch = juce::jlimit (0, 127, note.pitch + shift);
}

void BassPostProcessor::randomiseOctavesAndVelocities (Notes& notes, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    if (notes.empty())
        return;

    // Rolling styles skip this draw and get a chance of zero, but the loop still takes one draw
    // per note for the test.
    const auto octaveChance = isRolling (params.style) ? 0.0 : 0.1 + 0.2 * generator.next();
    const auto spread = generator.drawInt (0, 11);

    for (auto& note : notes)
    {
        if (octaveChance > generator.next())
        {
            const auto moved = note.pitch + (generator.next() < 0.5 ? -12 : 12);

            // A move that would leave the bass range is dropped, not turned round: 50 may fall to
            // 38 but does not rise to 62.
            if (inBassRange (moved))
                note.pitch = moved;
        }

        note.velocity = juce::jlimit (40, 127, note.velocity + generator.drawInt (-(10 + spread), 11 + spread));
    }
}

void BassPostProcessor::addSlides (const Notes& notes, Bends& pitchBends, const Params& params, MidiAlgorithms::RandomGenerator& generator)
{
    if (notes.size() < 2)
        return;

    const auto chance = (double) slideChance (params);
    const auto q = params.ticksPerQuarter;

    for (size_t i = 0; i + 1 < notes.size(); ++i)
    {
        const auto& from = notes[i];
        const auto& to = notes[i + 1];

        // The leap is tested first, so smaller steps take no random number.
        if (std::abs (to.pitch - from.pitch) < 7 || ! (chance > generator.next()))
            continue;

        const auto a = generator.next();
        const auto b = generator.next();
        // The bend lies on the side the line comes from: upwards when the next note is lower,
        // downwards when it is higher.
        auto direction = to.pitch < from.pitch ? 1 : -1;

        if (b < 0.5)
            direction *= 2;

        // One semitone up gives 12288 with a halfway value of 10240. Two semitones up would reach
        // 16384, so the offset is limited to 8191 and the value ends at 16383.
        const auto full = juce::jlimit (-8192, 8191, direction * bendPerSemitone) + bendCentre;
        const auto half = juce::jmin ((direction * bendPerSemitone + 16384) / 2, bendMaximum);
        const auto t = to.startTick;
        const auto channel = to.channel;

        if (a < 0.5)
        {
            // A leap too close to the start has no room for the lead-in and gets no bend, though
            // its draws are already taken. With 480 ticks per quarter the events fall at t - 120,
            // t - 60 and t.
            if (t - q / 4 >= 0)
            {
                pitchBends.push_back ({ t - q / 4, channel, full });
                pitchBends.push_back ({ t - q / 4 + q / 8, channel, half });
                pitchBends.push_back ({ t, channel, bendCentre });
            }
        }
        else
        {
            pitchBends.push_back ({ t, channel, bendCentre });
            pitchBends.push_back ({ t + q / 8, channel, half });
            pitchBends.push_back ({ t + q / 4, channel, full });
            pitchBends.push_back ({ t + q / 4 + q / 8, channel, bendCentre });
        }
    }
}

void BassPostProcessor::addPitchBends (const Notes& notes, Bends& pitchBends, const Params& params)
{
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // The last note has no successor, so it bends two semitones towards 48, and downwards when
        // it is at 48 itself.
        const auto target = i + 1 < notes.size() ? notes[i + 1].pitch : (note.pitch < 48 ? note.pitch + 2 : note.pitch - 2);
        const auto delta = juce::jlimit (-2, 2, target - note.pitch);
        // Density scales the depth: 0.5 with a delta of 2 gives 4096 above the centre, which is
        // one semitone.
        const auto value = juce::jlimit (0, bendMaximum, (int) (params.density * delta * bendPerSemitone) + bendCentre);

        // A note shorter than the bend's lead would put the bend before its own start.
        const auto bendTick = juce::jmax (note.startTick, note.startTick + note.durationTicks - 10);

        // Recentring at the start of the note cancels the bend left by the note before it.
        pitchBends.push_back ({ note.startTick, note.channel, bendCentre });
        pitchBends.push_back ({ bendTick, note.channel, value });
    }
}
