#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small pill switch for auto-recording when the host starts playing. Without a callback a
    click changes nothing. */
class AutoRecordToggle : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    AutoRecordToggle();
    ~AutoRecordToggle() override;

    std::function<void (bool)> onToggle;
    bool isOn = false;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoRecordToggle)
};
