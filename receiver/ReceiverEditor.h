#pragma once

#include "receiver/ReceiverProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The receiver's small window. */
class ReceiverEditor : public juce::AudioProcessorEditor
{
public:
    explicit ReceiverEditor (OrvantisReceiverProcessor&);
    ~ReceiverEditor() override;

    void paint (juce::Graphics&) override;

private:
    OrvantisReceiverProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiverEditor)
};
