#pragma once

#include "ui/widgets/AlgorithmButton.h"
#include "ui/algorithms/AlgorithmEditorSnapshot.h"
#include "ui/algorithms/AlgorithmParameterRow.h"

#include <map>
#include <memory>
#include <vector>

class PianoRoll;

/** Reads the Pro tab's cards and editors into an AlgorithmEditorSnapshot, card by card in grid
    order: each editor as the value it hands on, the note range as two whole numbers, and the
    motif card's lengths in order (a minimum above the maximum is swapped). */
class AlgorithmEditorSnapshotBuilder
{
public:
    using Rows = std::vector<std::unique_ptr<AlgorithmParameterRow>>;

    /** `states` are the panel's Vary switches and held values, by card id. */
    explicit AlgorithmEditorSnapshotBuilder (const std::map<juce::String, AlgorithmParameterStates>& states);

    /** Adds a card with the rows of its section, in order. */
    void addCard (const AlgorithmButton& card, const Rows& rows);

    /** The snapshot with the results count and the loop region of `inputPianoRoll`. */
    AlgorithmEditorSnapshot finish (int resultsCount, const PianoRoll* inputPianoRoll);

private:
    const std::map<juce::String, AlgorithmParameterStates>& states;
    AlgorithmEditorSnapshot snapshot;
};
