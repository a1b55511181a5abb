/*
 * Turns a snapshot of the algorithm editors into the property object of a request. forCard()
 * writes one card, forSelectedCards() merges the cards that are on into one object, and both
 * finish with the common keys: result count, loop length and any chords cut to the loop. Setting a
 * property replaces an earlier one of the same name, so merged cards with a common key overwrite
 * each other; selectedCardsShareKeys() lets a caller find that out beforehand.
 */
#include "ui/algorithms/AlgorithmRequestParameters.h"

#include <cmath>
#include <set>

namespace
{
// The chord lane may touch the loop region at a marker; such slivers are no chord of the loop.
constexpr double minimumChordOverlapSeconds = 0.0001;

const juce::String octaveKey { "octave" };
const juce::String octaveEnabledKey { "octaveEnabled" };
// Wrapped as UTF-8 because JUCE would read a plain char pointer byte by byte, and the result would
// not equal the chip's text.
const juce::String automaticOctaveChip { juce::CharPointer_UTF8 ("\xe2\x80\x94") };

using Snapshot = AlgorithmEditorSnapshot;

bool showsTwoDecimals (const Snapshot::Parameter& parameter)
{
    return parameter.step > 0.0 && parameter.step < 1.0;
}

/** Keys a card hands on, derived ones included. */
juce::StringArray keysWrittenBy (const Snapshot::Card& card)
{
    juce::StringArray keys;
    for (const auto& parameter : card.parameters)
    {
        keys.add (parameter.parameterKey);
        // Has to match the extra key that writeCardKeys() derives, or this list no longer tells
        // what the card writes.
        if (parameter.parameterKey == octaveKey)
            keys.add (octaveEnabledKey);
    }
    return keys;
}

/** The motif algorithm reads the two lengths as a range; a minimum above the maximum would give
    it an empty one, so the pair goes out in order. */
void orderMotifLengths (juce::DynamicObject& target)
{
    const juce::Identifier maxKey ("maxMotifLength"), minKey ("minMotifLength");
    if (! target.hasProperty (maxKey) || ! target.hasProperty (minKey))
        return;

    const auto maximum = target.getProperty (maxKey);
    const auto minimum = target.getProperty (minKey);
    // The lengths are compared as integers because as texts "10" would sort before "9". A minimum
    // of 8 with a maximum of 5 goes out as 5 and 8.
    if (minimum.toString().getIntValue() > maximum.toString().getIntValue())
    {
        target.setProperty (maxKey, minimum);
        target.setProperty (minKey, maximum);
    }
}
} // namespace

const juce::StringArray& AlgorithmRequestParameters::getWritingOrder()
{
    // On a shared key, the card later in this list wins. forSelectedCards() writes no card whose
    // id is missing here.
    static const juce::StringArray order { "shrinkexpand",          "acidbass",         "chordgen",      "motifextractor",
                                           "melodyvariationmarkov", "melodyvariationy", "bassfromchord", "chordmelodyshuffle",
                                           "chord2melody" };
    return order;
}

juce::String AlgorithmRequestParameters::toWholeNumberText (double value)
{
    // Casting NaN or infinity to an integer is undefined in C++, so both are caught first.
    if (! std::isfinite (value))
        return "0";

    return juce::String ((juce::int64) std::trunc (value));
}

juce::String AlgorithmRequestParameters::toTwoDecimalText (double value)
{
    if (! std::isfinite (value))
        return "0.00";

    // The tiny allowance keeps decimal halves that binary floats store just below (0.285) rounding up.
    const auto hundredths = (juce::int64) std::floor (std::abs (value) * 100.0 + 0.5 + 1.0e-9);
    // In whole hundredths, 0.285 gives 29 and reads 0.29; 1.05 gives 105, whose remainder 5 is
    // padded to 05. -0.001 rounds to 0 and gets no minus.
    const auto sign = (value < 0.0 && hundredths > 0) ? juce::String ("-") : juce::String();
    return sign + juce::String (hundredths / 100) + "." + juce::String (hundredths % 100).paddedLeft ('0', 2);
}

juce::var AlgorithmRequestParameters::toRequestValue (const Snapshot::Parameter& parameter)
{
    switch (parameter.kind)
    {
    case Snapshot::Parameter::Kind::list:
    case Snapshot::Parameter::Kind::chips:
        return parameter.value.toString();

    case Snapshot::Parameter::Kind::slider:
        return showsTwoDecimals (parameter) ? toTwoDecimalText ((double) parameter.value) : toWholeNumberText ((double) parameter.value);

    case Snapshot::Parameter::Kind::toggle:
        return juce::String ((bool) parameter.value ? "true" : "false");

    case Snapshot::Parameter::Kind::integer:
        return (int) parameter.value;
    }

    return {};
}

void AlgorithmRequestParameters::writeCardKeys (juce::DynamicObject& target, const Snapshot::Card& card)
{
    for (const auto& parameter : card.parameters)
    {
        if (parameter.parameterKey.isEmpty())
            continue;

        const auto value = toRequestValue (parameter);
        target.setProperty (parameter.parameterKey, value);

        // The automatic chip turns the octave off for the algorithm; any other chip text turns it
        // on. Both go out as text, not as a bool.
        if (parameter.parameterKey == octaveKey)
            target.setProperty (octaveEnabledKey, juce::String (value.toString() == automaticOctaveChip ? "false" : "true"));
    }

    // Runs after the loop because both lengths must be in the target before they can be compared.
    if (card.id == "motifextractor")
        orderMotifLengths (target);
}

juce::Array<juce::var> AlgorithmRequestParameters::clipChordsToLoop (const AlgorithmInput& input)
{
    juce::Array<juce::var> chords;
    for (const auto& chord : input.chords)
    {
        const auto start = std::max (chord.startTime, input.loopStart);
        const auto end = std::min (chord.endTime, input.loopEnd);
        // Times become relative to the loop start: in a loop from 4 to 8, a chord from 3 to 5 goes
        // out as 0 to 1, and one from 2 to 4 is dropped. The negated test also drops NaN times.
        if (! (end - start > minimumChordOverlapSeconds))
            continue;

        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("root", chord.root);
        object->setProperty ("type", chord.type);
        object->setProperty ("startTime", start - input.loopStart);
        object->setProperty ("endTime", end - input.loopStart);
        chords.add (juce::var (object.release()));
    }
    return chords;
}

void AlgorithmRequestParameters::writeChords (juce::DynamicObject& target, const AlgorithmInput& input)
{
    // Removed first, so a target that already holds chords does not keep them when none falls
    // inside the loop.
    target.removeProperty ("precomputedChords");
    target.removeProperty ("chordTempo");

    auto chords = clipChordsToLoop (input);
    if (chords.isEmpty())
        return;

    target.setProperty ("precomputedChords", juce::var (chords));
    target.setProperty ("chordTempo", input.tempo);
}

void AlgorithmRequestParameters::writeCommonKeys (juce::DynamicObject& target, int variationCount, const AlgorithmInput& input)
{
    target.setProperty ("variationCount", variationCount);
    writeChords (target, input);
    target.setProperty ("loopDurationSeconds", input.getLoopLengthSeconds());
}

juce::var AlgorithmRequestParameters::forCard (const Snapshot::Card& card, const Snapshot& snapshot)
{
    auto object = std::make_unique<juce::DynamicObject>();
    writeCardKeys (*object, card);
    writeCommonKeys (*object, snapshot.resultsCount, snapshot.input);
    return juce::var (object.release());
}

juce::var AlgorithmRequestParameters::forSelectedCards (const Snapshot& snapshot)
{
    auto object = std::make_unique<juce::DynamicObject>();
    for (const auto& cardId : getWritingOrder())
        if (const auto* card = snapshot.findCard (cardId); card != nullptr && card->isOn)
            writeCardKeys (*object, *card);

    // Written last, so a card key of the same name cannot replace a common one.
    writeCommonKeys (*object, snapshot.resultsCount, snapshot.input);
    return juce::var (object.release());
}

bool AlgorithmRequestParameters::selectedCardsShareKeys (const Snapshot& snapshot)
{
    std::set<juce::String> seen;
    for (const auto& card : snapshot.cards)
    {
        if (! card.isOn)
            continue;

        for (const auto& key : keysWrittenBy (card))
            if (! seen.insert (key).second)
                return true;
    }
    return false;
}
