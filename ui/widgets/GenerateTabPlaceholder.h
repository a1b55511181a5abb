#pragma once

#include "ui/widgets/PrimaryButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What a generation tab shows until its own panel is built: a short caption and its Generate
    button, disabled, at the bottom (the editor's flow arrow points from its level). */
class GenerateTabPlaceholder : public juce::Component
{
public:
    explicit GenerateTabPlaceholder (const juce::String& caption);
    ~GenerateTabPlaceholder() override;

    juce::Component* getGenerateButton() noexcept { return &generateButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String caption;
    PrimaryButton generateButton { "Generate" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerateTabPlaceholder)
};
