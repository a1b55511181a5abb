/*
 * Looks up cards and editors in a snapshot by a linear search. The pointers handed out point into
 * the snapshot's own vectors, so they last only while it lives and those vectors stay unchanged.
 */
#include "ui/algorithms/AlgorithmEditorSnapshot.h"

const AlgorithmEditorSnapshot::Parameter* AlgorithmEditorSnapshot::Card::findParameter (const juce::String& parameterKey) const
{
    for (const auto& parameter : parameters)
        if (parameter.parameterKey == parameterKey)
            return &parameter;

    return nullptr;
}

bool AlgorithmEditorSnapshot::Card::anyVaryOn() const
{
    // A vary flag counts only together with a switch.
    for (const auto& parameter : parameters)
        if (parameter.hasVarySwitch && parameter.vary)
            return true;

    return false;
}

const AlgorithmEditorSnapshot::Card* AlgorithmEditorSnapshot::findCard (const juce::String& cardId) const
{
    for (const auto& card : cards)
        if (card.id == cardId)
            return &card;

    return nullptr;
}

juce::StringArray AlgorithmEditorSnapshot::getSelectedIds() const
{
    juce::StringArray ids;
    for (const auto& card : cards)
        if (card.isOn)
            ids.add (card.id);

    return ids;
}
