#pragma once

#include "ui/widgets/RoundMasterButton.h"

#include <functional>

/** The round play/stop button of the Master. It clicks on a release inside its bounds while it
    has content; its look follows `isPlayingPredicate` within one 33 ms tick. */
class PlayStopButton : public RoundMasterButton
{
public:
    PlayStopButton();
    ~PlayStopButton() override;

    bool hasContent = true;
    std::function<void()> onClick;
    std::function<bool()> isPlayingPredicate;

    bool isPlaying = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;

    /** The owner's way to show playing or stopped at once; stopping resets the pulse. */
    void setPlayingLook (bool playing);

    void paint (juce::Graphics&) override;

    /** One 33 ms tick: poll the predicate, advance the pulse. */
    void timerCallback() override;

private:
    void releasedInside() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayStopButton)
};
