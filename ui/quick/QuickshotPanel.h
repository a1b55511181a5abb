#pragma once

#include "ui/widgets/GenerateTabPlaceholder.h"

class OrvantisAudioProcessor;
class PianoRoll;

/** The Easy tab, reduced to its Generate button until the tab itself is built. */
class QuickshotPanel : public GenerateTabPlaceholder
{
public:
    explicit QuickshotPanel (OrvantisAudioProcessor&);
    ~QuickshotPanel() override;

    PianoRoll* pianoRoll = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickshotPanel)
};
