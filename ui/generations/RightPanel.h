#pragma once

#include "ui/generations/GenerationsTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenerationManager;
class OrvantisAudioProcessor;

/** The generations panel, reduced to its table until the panel itself is built. */
class RightPanel : public juce::Component
{
public:
    RightPanel (GenerationManager&, OrvantisAudioProcessor&);
    ~RightPanel() override;

    GenerationsTable generationsTable;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPanel)
};
