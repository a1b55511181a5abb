/*
 * Turns the live cards and their editor rows into one plain snapshot. The caller constructs the
 * builder on the panel's parameter states, calls addCard() for each card in the order the snapshot
 * should have, and ends with finish(), which adds the count and the master input and moves the
 * snapshot out. A builder therefore serves for one snapshot, and the states, held by reference,
 * must outlive it.
 */
#include "ui/algorithms/AlgorithmEditorSnapshotBuilder.h"

#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/AlgorithmPanelTables.h"

namespace
{
using SnapshotParameter = AlgorithmEditorSnapshot::Parameter;

SnapshotParameter describe (const AlgorithmParameterRow& row, const AlgorithmParameterStates& states)
{
    using Kind = AlgorithmPanelTables::EditorKind;
    SnapshotParameter parameter;
    parameter.settingsKey = row.spec.settingsKey;
    parameter.parameterKey = row.spec.parameterKey;
    parameter.stateKey = row.spec.stateKey;
    parameter.hasVarySwitch = row.varySwitch != nullptr;
    // Vary stays false for a row without a switch, even if the states hold an entry under its key,
    // and for a row whose key has no entry yet.
    if (const auto state = states.find (row.spec.stateKey); parameter.hasVarySwitch && state != states.end())
        parameter.vary = state->second.vary;

    switch (row.spec.kind)
    {
    case Kind::list:
        parameter.kind = SnapshotParameter::Kind::list;
        parameter.value = row.getHandedOnValue();
        parameter.items = row.spec.items;
        break;
    case Kind::chips:
        parameter.kind = SnapshotParameter::Kind::chips;
        parameter.value = row.getHandedOnValue();
        parameter.items = row.spec.items;
        break;
    // Only sliders take a range and step from the table; the other kinds keep the defaults.
    case Kind::slider:
        parameter.kind = SnapshotParameter::Kind::slider;
        parameter.value = row.getNumericValue();
        parameter.minimum = row.spec.minimum;
        parameter.maximum = row.spec.maximum;
        parameter.step = row.spec.interval;
        break;
    case Kind::onOffSwitch:
        parameter.kind = SnapshotParameter::Kind::toggle;
        parameter.value = row.onOffSwitch->getOn();
        break;
    // addCard() splits note ranges into two parameters before it would call this, so the case only
    // completes the switch.
    case Kind::noteRange:
        break;
    }
    return parameter;
}

// One end of a note range, limited to the MIDI notes 0 to 127. It has no Vary switch and so no
// state key.
SnapshotParameter noteParameter (const char* key, int note)
{
    SnapshotParameter parameter;
    parameter.kind = SnapshotParameter::Kind::integer;
    parameter.settingsKey = key;
    parameter.parameterKey = key;
    parameter.value = note;
    parameter.minimum = 0.0;
    parameter.maximum = 127.0;
    return parameter;
}

/** A motif can be no shorter than its own minimum: lengths that cross go out in order. */
void orderMotifLengths (AlgorithmEditorSnapshot::Card& card)
{
    // Pointers into the vector hold because nothing is added to it in this function.
    SnapshotParameter* minimum = nullptr;
    SnapshotParameter* maximum = nullptr;
    for (auto& parameter : card.parameters)
    {
        if (parameter.parameterKey == "minMotifLength")
            minimum = &parameter;
        if (parameter.parameterKey == "maxMotifLength")
            maximum = &parameter;
    }

    // Only the values change places, the keys stay: a minimum of 8 and a maximum of 4 go out as 4
    // and 8. A card without both lengths is left alone.
    if (minimum != nullptr && maximum != nullptr && (double) minimum->value > (double) maximum->value)
        std::swap (minimum->value, maximum->value);
}
} // namespace

AlgorithmEditorSnapshotBuilder::AlgorithmEditorSnapshotBuilder (const std::map<juce::String, AlgorithmParameterStates>& parameterStates)
    : states (parameterStates)
{
}

void AlgorithmEditorSnapshotBuilder::addCard (const AlgorithmButton& cardButton, const Rows& rows)
{
    AlgorithmEditorSnapshot::Card card;
    card.id = cardButton.id;
    card.isOn = cardButton.isSelected;

    const auto found = states.find (card.id);
    // Static, so that cardStates can refer to it for a card without stored states.
    static const AlgorithmParameterStates none;
    const auto& cardStates = found != states.end() ? found->second : none;

    for (const auto& row : rows)
    {
        if (row->spec.kind == AlgorithmPanelTables::EditorKind::noteRange)
        {
            card.parameters.push_back (noteParameter ("lowNote", row->getLowNote()));
            card.parameters.push_back (noteParameter ("highNote", row->getHighNote()));
            continue;
        }
        card.parameters.push_back (describe (*row, cardStates));
    }

    // Needs all the card's rows, so it comes after the loop and before the card is moved away.
    orderMotifLengths (card);
    snapshot.cards.push_back (std::move (card));
}

AlgorithmEditorSnapshot AlgorithmEditorSnapshotBuilder::finish (int resultsCount, const PianoRoll* inputPianoRoll)
{
    snapshot.resultsCount = resultsCount;
    snapshot.input = AlgorithmInput::fromPianoRoll (inputPianoRoll);
    // A member is not moved on return by itself; the explicit move spares a copy of all cards.
    return std::move (snapshot);
}
