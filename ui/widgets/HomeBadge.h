#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The house that marks the Master panel; it lights up orange while "+ Master" is on. */
class HomeBadge : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::Timer
{
public:
    HomeBadge();
    ~HomeBadge() override;

    std::function<bool()> isLitPredicate;
    bool isLit = false;

    void paint (juce::Graphics&) override;

    /** One 33 ms poll of the predicate; repaints only on a change. */
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeBadge)
};
