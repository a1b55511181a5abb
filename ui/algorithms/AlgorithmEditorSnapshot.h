#pragma once

#include "ui/algorithms/AlgorithmInput.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What the Pro tab's editors show at the moment Generate is pressed: a plain value that the
    panel fills from its cards and editors, and that the request code reads instead of the
    components. Cards stand in grid order; each card lists its editors in the order of its rows.
*/
struct AlgorithmEditorSnapshot
{
    /** One editor of a card's parameter section. */
    struct Parameter
    {
        enum class Kind
        {
            list,   ///< drop-down list: value = the shown item text, items = the list's items
            chips,  ///< chip selector: value = the selected chip's text ("" for none), items = the chip texts
            slider, ///< slider: value = its number (double), with minimum, maximum and step
            toggle, ///< on/off switch used as an editor (Keep End): value = bool
            integer ///< a plain whole number handed on as an integer ("lowNote", "highNote")
        };

        Kind kind = Kind::list;
        juce::String settingsKey;  ///< its key under "algorithms" / card id; empty when not stored
        juce::String parameterKey; ///< the key it is handed on as in the request
        juce::String stateKey;     ///< its key in the panel's parameter states; empty without a Vary switch
        juce::var value;           ///< the current value, as Kind says
        juce::StringArray items;   ///< list items or chip texts, in the editor's order
        double minimum = 0.0;      ///< slider range and step
        double maximum = 0.0;
        double step = 1.0;
        bool hasVarySwitch = false;
        bool vary = false; ///< the state of its Vary switch
    };

    /** One algorithm card with its editors. */
    struct Card
    {
        juce::String id; ///< "chordmelodyshuffle", "acidbass" ...
        bool isOn = false;
        std::vector<Parameter> parameters;

        /** The editor handed on as `parameterKey`, or null. */
        const Parameter* findParameter (const juce::String& parameterKey) const;

        /** True when at least one editor's Vary switch is on. */
        bool anyVaryOn() const;
    };

    std::vector<Card> cards; ///< all nine, in grid order
    int resultsCount = 1;    ///< the count selector, 1 to 8
    AlgorithmInput input;    ///< the master input the panel reads from its inputPianoRoll

    const Card* findCard (const juce::String& cardId) const;

    /** The ids of the cards that are on, in grid order. */
    juce::StringArray getSelectedIds() const;
};
