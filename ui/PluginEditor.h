/*
 * Declares an editor that paints itself and keeps a typed reference to its processor.
 */
#pragma once

#include "core/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The main plug-in's window. */
class OrvantisAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvantisAudioProcessorEditor (OrvantisAudioProcessor&);
    ~OrvantisAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    /* Hides the base class's member of the same name, which has the general processor type. Not
       owned: the processor must outlive the editor. */
    OrvantisAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisAudioProcessorEditor)
};
