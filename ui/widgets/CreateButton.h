#pragma once

#include "ui/widgets/RoundMasterButton.h"

#include <functional>

/** The round create-from-scratch button. It clicks on a release inside its bounds and shows an
    orange pulsing ring while its overlay is open (`isActive`, set by the owner). */
class CreateButton : public RoundMasterButton
{
public:
    CreateButton();
    ~CreateButton() override;

    std::function<void()> onClick;

    bool isActive = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;

    void paint (juce::Graphics&) override;

    /** One 33 ms tick of the active pulse. */
    void timerCallback() override;

private:
    void releasedInside() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateButton)
};
