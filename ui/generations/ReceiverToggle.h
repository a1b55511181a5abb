#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The labelled pill switch of the right panel's header. Its own availability flag (set through
    setAvailable) decides whether a press flips it; the component itself stays enabled so that a
    double click still reaches it while the switch is unavailable. */
class ReceiverToggle : public juce::Component, public juce::SettableTooltipClient
{
public:
    ReceiverToggle();
    ~ReceiverToggle() override;

    /** Tooltip while receivers can be routed to. */
    static const char* const routingTooltip;
    /** Tooltip while no receiver is connected. */
    static const char* const noReceiversTooltip;

    /** Called with the new state after a press. */
    std::function<void (bool)> onToggle;
    /** Called on a double click, available or not. */
    std::function<void()> onDoubleClick;

    /** Makes the switch available or not and gives it the matching receiver tooltip. */
    void setAvailable (bool shouldBeAvailable);
    bool isAvailable() const noexcept { return available; }

    /** Sets the shown state without calling onToggle. */
    void setOn (bool shouldBeOn);
    bool getOn() const noexcept { return isOn; }

    /** Knob colour while on; used only when fully opaque, otherwise the knob is white. */
    void setOnColour (juce::Colour colour);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool available = false;
    bool isOn = false;
    juce::Colour onColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiverToggle)
};
