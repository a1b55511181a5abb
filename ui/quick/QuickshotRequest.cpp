/*
 * Turns the panel's choices into one algorithm id and its parameter object. The build refuses an
 * unusable loop, writes the shared values, and lets the action and then the input type decide
 * which helper adds the id and the specific parameters. The chords are clipped to the loop and
 * attached last. Random values all come from the source passed in and pass through one clamping
 * helper, so a fixed source gives a repeatable request as long as the order of the draws is kept.
 */
#include "ui/quick/QuickshotRequest.h"

#include <cmath>

namespace
{
juce::String asText (int sliderValue)
{
    return juce::String (sliderValue);
}

// The clamp keeps a custom source from producing an index out of range: with a limit of 3, a
// returned 5 becomes 2. The limit must be at least 1.
int draw (const QuickshotRequest::RandomSource& random, int upperExclusive)
{
    return juce::jlimit (0, upperExclusive - 1, random (upperExclusive));
}

/** A bass density drawn from 30 to 69, as the root-note and Markov rows send it. */
juce::String drawnDensity (const QuickshotRequest::RandomSource& random)
{
    return juce::String (30 + draw (random, 40));
}

// The list must not be empty, since the drawn index is dereferenced directly.
juce::String pickOf (const QuickshotRequest::RandomSource& random, std::initializer_list<const char*> options)
{
    const auto index = draw (random, (int) options.size());
    return *(options.begin() + index);
}

// Searches for a part of the chip's text, so extra words around it do no harm. Text with neither
// mark, such as "Triad (3)", gives triads.
juce::String chordgenComplexity (const juce::String& chipText)
{
    if (chipText.contains ("7th"))
        return "7ths";
    if (chipText.contains ("9th"))
        return "9ths";
    return "triads";
}

// Sustained and stabs each stand for several patterns, one of which is drawn. Other texts follow
// the melody and use no draw, so the number of draws depends on the chip.
juce::String chordgenRhythm (const juce::String& chipText, const QuickshotRequest::RandomSource& random)
{
    if (chipText == "Sustained")
        return pickOf (random, { "Sustained 2 bar", "Sustained 1 bar", "Sustained 0.50 bar" });
    if (chipText == "Stabs")
        return pickOf (random, { "Offbeat Stabs", "House Stab", "Block Chords" });
    return "Follow melody";
}

void addChordsInputParams (juce::StringArray& ids, juce::DynamicObject& params, const QuickshotRequest::Choices& choices)
{
    if (choices.action == QuickshotRequest::changeAction)
    {
        // Only the exact text "Shuffle" selects the shuffle; other variation types use the
        // algorithm below with the same slider as its intensity.
        if (choices.variationType == "Shuffle")
        {
            ids.add ("chordmelodyshuffle");
            params.setProperty ("mode", "Chords");
            params.setProperty ("depth", asText (choices.chordVariationAmount));
            params.setProperty ("keepEnd", "true");
            return;
        }

        ids.add ("melodyvariationy");
        params.setProperty ("intensity", asText (choices.chordVariationAmount));
        params.setProperty ("rhythm", "Preserve");
        params.setProperty ("tonality", "In Key");
        return;
    }

    ids.add ("chord2melody");
    params.setProperty ("source", choices.melodySource);
    params.setProperty ("density", asText (choices.melodyDensity));
    params.setProperty ("noteLength", asText (choices.noteLength));
    // Limits the melody to the 24 semitones from note 48 to note 72; the bass branches use a lower
    // range.
    params.setProperty ("lowNote", 48);
    params.setProperty ("highNote", 72);
    params.setProperty ("phrasing", choices.phrasing);
}

void addMelodyInputParams (juce::StringArray& ids, juce::DynamicObject& params, const QuickshotRequest::Choices& choices,
                           const QuickshotRequest::RandomSource& random)
{
    if (choices.action == QuickshotRequest::changeAction)
    {
        if (choices.melodyAlgorithmIndex == 0)
        {
            ids.add ("melodyvariationmarkov");
            params.setProperty ("variation", asText (choices.melodyVariationAmount));
            params.setProperty ("tonality", choices.tonality);
            // This action has no density slider, so the value is drawn.
            params.setProperty ("density", drawnDensity (random));
            return;
        }

        ids.add ("melodyvariationy");
        params.setProperty ("intensity", asText (choices.melodyVariationAmount));
        params.setProperty ("rhythm", "Preserve");
        params.setProperty ("tonality", choices.tonality);
        return;
    }

    ids.add ("chordgen");
    params.setProperty ("complexity", chordgenComplexity (choices.complexity));
    // The rhythm is drawn before the harmonic variation. Swapping the two lines would change what
    // a fixed source produces.
    params.setProperty ("rhythmPattern", chordgenRhythm (choices.rhythm, random));
    params.setProperty ("harmonicVariation", pickOf (random, { "None", "Subtle", "Full" }));
}
} // namespace

bool QuickshotRequest::Loop::isUsable() const noexcept
{
    // A reversed loop has a negative length and is refused like an empty one. The finite checks
    // also keep out an infinite end, whose length would pass the comparison.
    return std::isfinite (start) && std::isfinite (end) && getLengthSeconds() > 0.0;
}

QuickshotRequest::RandomSource QuickshotRequest::systemRandom()
{
    // The tab's clicks all run on the message thread, so the shared generator is not contended.
    return [] (int upperExclusive) { return juce::Random::getSystemRandom().nextInt (upperExclusive); };
}

void QuickshotRequest::buildBasslineParams (juce::StringArray& ids, juce::DynamicObject& params, const Choices& choices,
                                            const RandomSource& random)
{
    // With root notes the style only picks the pattern: "Walking" and "Rolling" are passed on, and
    // others, such as "Acid", become "Root Notes".
    if (choices.bassTypeIndex == 0)
    {
        const auto& style = choices.bassStyle;
        ids.add ("bassfromchord");
        params.setProperty ("pattern", style == "Walking" || style == "Rolling" ? style : juce::String ("Root Notes"));
        params.setProperty ("density", drawnDensity (random));
        params.setProperty ("octave", "1");
        params.setProperty ("octaveEnabled", "true");
        return;
    }

    if (choices.bassStyle == "Patterns")
    {
        // The chord-to-melody algorithm doubles as a bass here, held to the low notes 36 to 59.
        ids.add ("chord2melody");
        params.setProperty ("source", "Patterns");
        params.setProperty ("lowNote", 36);
        params.setProperty ("highNote", 59);
        params.setProperty ("density", asText (choices.bassDensity));
        params.setProperty ("noteLength", asText (choices.noteLength));
        return;
    }

    if (choices.bassStyle == "Acid")
    {
        ids.add ("acidbass");
        params.setProperty ("melodySource", "Patterns");
        params.setProperty ("accentPattern", pickOf (random, { "None", "Classic 303", "Four-on-Floor", "Offbeat" }));
        params.setProperty ("slideAmount", juce::String (draw (random, 10)));
        // The slider's percentage is sent as a fraction with two decimals: 50 becomes "0.50".
        params.setProperty ("noteDensity", juce::String (choices.bassDensity / 100.0, 2));
        params.setProperty ("lowNote", 36);
        return;
    }

    // The melodic type's remaining styles all end here, not just "Tamrix". One slider feeds both
    // the density and the slide density.
    ids.add ("bassfromchord");
    params.setProperty ("pattern", "Tamrix Style");
    params.setProperty ("density", asText (choices.bassDensity));
    params.setProperty ("octave", "1");
    params.setProperty ("octaveEnabled", "true");
    params.setProperty ("slideDensity", asText (choices.bassDensity));
}

// Moves the chords onto a timeline that starts at the loop. For a loop from 4 to 8 seconds, a
// chord from 3 to 5 is cut to 4 to 5 and sent as 0 to 1.
juce::var QuickshotRequest::precomputedChords (const std::vector<AlgorithmInput::Chord>& chords, const Loop& loop)
{
    juce::Array<juce::var> list;
    for (const auto& chord : chords)
    {
        const auto start = std::max (chord.startTime, loop.start);
        const auto end = std::min (chord.endTime, loop.end);
        // Written as a negated comparison so that a chord with a NaN time is skipped too; a plain
        // "less or equal" test would let it through.
        if (! (end - start > 0.0001))
            continue;

        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("root", chord.root);
        object->setProperty ("type", chord.type);
        object->setProperty ("startTime", start - loop.start);
        object->setProperty ("endTime", end - loop.start);
        // The var takes over the released object and counts references to it, so nothing is
        // deleted by hand.
        list.add (juce::var (object.release()));
    }

    // An empty list becomes void because build() tests for void to decide whether to send chords
    // at all.
    return list.isEmpty() ? juce::var() : juce::var (list);
}

std::optional<GenerateRequestPlan::Request> QuickshotRequest::build (const Choices& choices,
                                                                     const std::vector<AlgorithmInput::Chord>& chords, const Loop& loop,
                                                                     const RandomSource& random)
{
    if (! loop.isUsable())
        return std::nullopt;

    // Covers the default argument, an empty function that would throw when called.
    const auto& source = random ? random : systemRandom();
    auto params = std::make_unique<juce::DynamicObject>();
    juce::StringArray ids;

    // Keeps the count between 1 and 8: 0 is sent as 1, and 12 as 8.
    params->setProperty ("variationCount", juce::jlimit (1, 8, choices.variationCount));
    params->setProperty ("loopDurationSeconds", loop.getLengthSeconds());

    // The bassline is checked before the input type because it is built the same way for both.
    if (choices.action == bassAction)
        buildBasslineParams (ids, *params, choices, source);
    else if (choices.inputType == melodyInput)
        addMelodyInputParams (ids, *params, choices, source);
    else
        addChordsInputParams (ids, *params, choices);

    const auto clipped = precomputedChords (chords, loop);
    if (! clipped.isVoid())
    {
        params->setProperty ("precomputedChords", clipped);
        // The tempo describes the chord times, so it is sent only together with them.
        params->setProperty ("chordTempo", loop.chordTempo);
    }

    return GenerateRequestPlan::Request { ids, juce::var (params.release()) };
}
