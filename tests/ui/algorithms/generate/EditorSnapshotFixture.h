#pragma once

#include "ui/algorithms/AlgorithmEditorSnapshot.h"

#include <initializer_list>

namespace orvantis::test
{
/** The nine cards with the editors' build defaults (items, ranges, values and Vary switches as
    a first start shows them), all off, count 1, and a 2-second loop of a short phrase. */
AlgorithmEditorSnapshot defaultEditorSnapshot();

/** Switches the named cards on. */
void switchOn (AlgorithmEditorSnapshot& snapshot, std::initializer_list<const char*> cardIds);

/** Sets every Vary switch of every card off. */
void varyNothing (AlgorithmEditorSnapshot& snapshot);

/** The editor of `cardId` handed on as `parameterKey`; fails the test when there is none. */
AlgorithmEditorSnapshot::Parameter& editorOf (AlgorithmEditorSnapshot& snapshot, const char* cardId, const char* parameterKey);

/** The card `cardId`; fails the test when there is none. */
AlgorithmEditorSnapshot::Card& cardOf (AlgorithmEditorSnapshot& snapshot, const char* cardId);

/** A property of a parameter object, as text. */
juce::String textOf (const juce::var& params, const char* key);
} // namespace orvantis::test
