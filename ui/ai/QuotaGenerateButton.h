#pragma once

#include "ai/OrvantisAI.h"
#include "ui/widgets/PrimaryButton.h"

/** The AI tab's Generate button. With the hosted service it also shows the allowance the service
    still grants: a badge beside "Generate" ("12 left today", "40 credits"), the count in the
    tooltip, and, once the daily allowance is used up, a dark face that says when it resets.
    While a run goes on, its progress text replaces all of that. */
class QuotaGenerateButton : public PrimaryButton
{
public:
    QuotaGenerateButton();
    ~QuotaGenerateButton() override;

    OrvantisAI::Quota quota; ///< the allowance shown
    bool hasQuota = false;   ///< an allowance is shown
    juce::String statusText; ///< a run's progress; replaces "Generate" and hides the allowance

    /** The tooltip for the allowance shown. */
    void updateTooltip();

    /** The exhausted face: no run, a daily allowance with none left. */
    bool showsDailyLimit() const noexcept;

    /** The badge's text; empty when none is drawn. */
    juce::String badgeText() const;

    /** Whole hours to the reset at `nowMs`, rounded up, at least 1. */
    static juce::int64 hoursUntilReset (juce::int64 resetsAtMs, juce::int64 nowMs) noexcept;

    /** The width of `text` on one line in `font`. */
    static float textWidth (const juce::Font& font, const juce::String& text);

    /** Badge fills: amber below 4 left, blue from 4. */
    static constexpr juce::uint32 lowBadgeColour = 0xff6b4a12;
    static constexpr juce::uint32 badgeColour = 0xff234b72;

    void paint (juce::Graphics&) override;

private:
    void paintDailyLimit (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuotaGenerateButton)
};
