#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button with an embedded PNG icon beside a one- or two-line text; its owner can make it
    pulse (an orange outline that swells and fades). */
class IconTextButton : public juce::TextButton, private juce::Timer
{
public:
    IconTextButton (const juce::String& text, const void* pngData, int pngSize);
    ~IconTextButton() override;

    /** Replaces the icon (decoded through the image cache). */
    void setIcon (const void* pngData, int pngSize);
    const juce::Image& getIcon() const noexcept { return icon; }

    /** Starts the pulse from its current phase, or stops it and resets it to phase 0, rising. */
    void setPulsing (bool shouldPulse);
    bool isPulsing() const noexcept { return pulsing; }

    /** One 33 ms step of the pulse; nothing while it does not pulse. */
    void stepPulse();
    float getPulsePhase() const noexcept { return pulsePhase; }

    /** Alpha of the pulse outline at the current phase. */
    float getPulseAlpha() const noexcept { return juce::jlimit (0.0f, 1.0f, 0.35f + 0.55f * pulsePhase); }

    /** Icon and text centred as one group in `bounds`, never closer than 2 pixels to its left. */
    static void drawCenteredIconAndText (juce::Graphics&, juce::Rectangle<float> bounds, const juce::Image& icon, const juce::String& text);

    /** The background and outline every icon button shares. */
    static void drawBackground (juce::Graphics&, const juce::Button&, bool highlighted, bool down);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override { stepPulse(); }

    juce::Image icon;
    bool pulsing = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconTextButton)
};
