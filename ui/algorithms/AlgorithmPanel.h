#pragma once

#include "ui/GenerateTabPlaceholder.h"
#include "ui/GenerationCountSelector.h"

class OrvantisAudioProcessor;
class PianoRoll;

/** The Pro tab, reduced to what the editor uses until the tab itself is built: its Generate
    button (the flow arrow's level) and regenerating one generation in place. */
class AlgorithmPanel : public GenerateTabPlaceholder
{
public:
    using GenerationCountSelector = ::GenerationCountSelector;
    using CountChipButton = ::CountChipButton;

    explicit AlgorithmPanel (OrvantisAudioProcessor&);
    ~AlgorithmPanel() override;

    /** Regenerates one generation with the algorithm that made it. */
    void regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId);

    PianoRoll* pianoRoll = nullptr;

private:
    OrvantisAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgorithmPanel)
};
