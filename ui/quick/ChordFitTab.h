#pragma once

#include "ui/widgets/GenerateTabPlaceholder.h"

class OrvantisAudioProcessor;
class PianoRoll;

/** The ChordFit tab, reduced to its Generate button until the tab itself is built. */
class ChordFitTab : public GenerateTabPlaceholder
{
public:
    explicit ChordFitTab (OrvantisAudioProcessor&);
    ~ChordFitTab() override;

    PianoRoll* pianoRoll = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordFitTab)
};
