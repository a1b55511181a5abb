/*
 * Turns the editors' snapshot into the ordered requests of one click. build() asks
 * needsCardByCard() whether the selected cards can share one parameter object; if not, it walks
 * the cards in snapshot order and gives each its own object, expanded into several where a Vary
 * switch is on.
 */
#include "ui/algorithms/GenerateRequestPlan.h"

#include "ui/algorithms/AlgorithmRequestParameters.h"

bool GenerateRequestPlan::needsCardByCard (const AlgorithmEditorSnapshot& snapshot)
{
    // Only selected cards count, so a Vary switch on a card that is off does not split the joint
    // request.
    for (const auto& card : snapshot.cards)
        if (card.isOn && card.anyVaryOn())
            return true;

    // One object for cards that both hand on "density" (or "tonality") would give one of them
    // the other's value.
    return AlgorithmRequestParameters::selectedCardsShareKeys (snapshot);
}

std::vector<GenerateRequestPlan::Request> GenerateRequestPlan::build (const AlgorithmEditorSnapshot& snapshot,
                                                                      const VariationParameterSets::RandomSource& random)
{
    std::vector<Request> requests;

    const auto selected = snapshot.getSelectedIds();
    if (selected.isEmpty())
        return requests;

    if (! needsCardByCard (snapshot))
    {
        requests.push_back ({ selected, AlgorithmRequestParameters::forSelectedCards (snapshot) });
        return requests;
    }

    for (const auto& card : snapshot.cards)
    {
        if (! card.isOn)
            continue;

        const auto params = AlgorithmRequestParameters::forCard (card, snapshot);

        if (! card.anyVaryOn())
        {
            requests.push_back ({ juce::StringArray (card.id), params });
            continue;
        }

        // One request per set: a plain card followed by a varying card that yields four sets makes
        // 1 + 4 = 5 requests.
        for (auto& set : VariationParameterSets::generate (card, params, snapshot.resultsCount, random))
            requests.push_back ({ juce::StringArray (card.id), set });
    }

    return requests;
}
