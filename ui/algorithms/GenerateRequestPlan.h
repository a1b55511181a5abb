#pragma once

#include "ui/algorithms/AlgorithmEditorSnapshot.h"
#include "ui/algorithms/VariationParameterSets.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The requests one click on Generate sends, in order.

    With no Vary switch on among the selected cards, and no key handed on by two of them, one
    request carries every selected id. Otherwise the cards go one by one, each with a parameter
    object of its own: a card without Vary gets one request for all its results, a varying card
    one request per parameter set.
*/
class GenerateRequestPlan
{
public:
    struct Request
    {
        juce::StringArray algorithmIds;
        juce::var params;
    };

    /** The requests for the selected cards of `snapshot`; empty when none is on. */
    static std::vector<Request> build (const AlgorithmEditorSnapshot& snapshot, const VariationParameterSets::RandomSource& random = {});

    /** True when the selection goes card by card. */
    static bool needsCardByCard (const AlgorithmEditorSnapshot& snapshot);
};
