#include "ui/algorithms/AlgorithmRequestParameters.h"

const juce::StringArray& AlgorithmRequestParameters::getWritingOrder()
{
    static const juce::StringArray order { "shrinkexpand", "acidbass", "chordgen", "motifextractor",
                                           "melodyvariationmarkov", "melodyvariationy", "bassfromchord",
                                           "chordmelodyshuffle", "chord2melody" };
    return order;
}

juce::String AlgorithmRequestParameters::toWholeNumberText (double) { return {}; }
juce::String AlgorithmRequestParameters::toTwoDecimalText (double) { return {}; }
juce::var AlgorithmRequestParameters::toRequestValue (const AlgorithmEditorSnapshot::Parameter&) { return {}; }
void AlgorithmRequestParameters::writeCardKeys (juce::DynamicObject&, const AlgorithmEditorSnapshot::Card&) {}
void AlgorithmRequestParameters::writeCommonKeys (juce::DynamicObject&, int, const AlgorithmInput&) {}
void AlgorithmRequestParameters::writeChords (juce::DynamicObject&, const AlgorithmInput&) {}
juce::Array<juce::var> AlgorithmRequestParameters::clipChordsToLoop (const AlgorithmInput&) { return {}; }
juce::var AlgorithmRequestParameters::forCard (const AlgorithmEditorSnapshot::Card&, const AlgorithmEditorSnapshot&) { return {}; }
juce::var AlgorithmRequestParameters::forSelectedCards (const AlgorithmEditorSnapshot&) { return {}; }
bool AlgorithmRequestParameters::selectedCardsShareKeys (const AlgorithmEditorSnapshot&) { return false; }
