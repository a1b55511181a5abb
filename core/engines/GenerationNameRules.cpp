/*
 * Holds the naming table and its lookup: the id must match exactly, including case, and an id
 * without a row yields nullptr.
 */
#include "core/engines/GenerationNaming.h"

#include <array>

namespace
{
// Each row follows the field order of Rule. For "arranger" with label "Bass" the row gives "Band:
// Bass" and a file name starting "Band_Bass-". A text that takes a label carries its own
// separator, and a new row needs a larger array size.
constexpr std::array<GenerationNaming::Rule, 9> nameRules { {
    { "shrinkexpand",          "Shrink/Expand ",   true,  true,  "ShrinkExpand_",      true  },
    { "bassfromchord",         "Bass From Chord ", true,  false, "BassFromChord_",     true  },
    { "melodyvariationmarkov", "Variation Markov", false, false, "Variation_Markov-",  false },
    { "melodyvariationy",      "Variation Y",      false, false, "Variation_Y-",       false },
    { "chordmelodyshuffle",    "Shuffle",          false, false, "Shuffle-",           false },
    { "acidbass",              "Acid Bass",        false, false, "AcidBass_",          false },
    { "chordgen",              "Chord Generator",  false, false, "ChordGen_",          false },
    { "motifextractor",        "Motif Extractor",  false, false, "MotifExtract_",      false },
    { "arranger",              "Band: ",           true,  false, "Band_",              true  },
} };
} // namespace

const GenerationNaming::Rule* GenerationNaming::findRule (const juce::String& algorithmId)
{
    for (const auto& rule : nameRules)
        if (algorithmId == rule.algorithmId)
            return &rule;
    return nullptr;
}
