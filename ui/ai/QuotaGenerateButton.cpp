/*
 * Paints the Generate button in one of several faces and words its tooltip, both from the public
 * fields hasQuota, quota and statusText. A run's status text wins over everything else, a used-up
 * daily allowance replaces the whole face, and otherwise a badge is drawn beside the caption when
 * there is an allowance to show. paint() asks showsDailyLimit() first and badgeText() second.
 * Setting the fields changes nothing on screen by itself: the caller follows up with
 * updateTooltip() and a repaint.
 */
#include "ui/ai/QuotaGenerateButton.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

namespace
{
const juce::String defaultTooltip ("Generate with AI");

juce::Font mainFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

juce::Font badgeFont()
{
    return juce::Font (11.0f, juce::Font::bold);
}
} // namespace

QuotaGenerateButton::QuotaGenerateButton() : PrimaryButton ("Generate")
{
    setTooltip (defaultTooltip);
}

QuotaGenerateButton::~QuotaGenerateButton() = default;

void QuotaGenerateButton::updateTooltip()
{
    juce::String tip (defaultTooltip);
    // Any mode other than credits or daily keeps the default tooltip, as does a button without a
    // quota.
    if (hasQuota)
    {
        if (quota.mode == OrvantisAI::creditsMode)
            tip = juce::String (quota.left) + " AI credits left.";
        else if (quota.mode == OrvantisAI::dailyMode)
            tip = quota.left < 1 ? juce::String ("Or add your own API key (Gemini, OpenAI, Groq) for no limit.")
                                 : juce::String (quota.left) + " AI generations left today.";
    }
    setTooltip (tip);
}

bool QuotaGenerateButton::showsDailyLimit() const noexcept
{
    // Credits at 0 do not bring up this face, only a daily count of 0 or below does. The status
    // text is tested first, so a run that used the last generation still shows its progress.
    return statusText.isEmpty() && hasQuota && quota.mode == OrvantisAI::dailyMode && quota.left <= 0;
}

juce::String QuotaGenerateButton::badgeText() const
{
    if (statusText.isNotEmpty() || ! hasQuota)
        return {};
    if (quota.mode == OrvantisAI::creditsMode)
        return juce::String (quota.left) + " credits";
    if (quota.mode == OrvantisAI::dailyMode)
        return juce::String (quota.left) + " left today";
    return {};
}

juce::int64 QuotaGenerateButton::hoursUntilReset (juce::int64 resetsAtMs, juce::int64 nowMs) noexcept
{
    // Adding one less than an hour's milliseconds makes the integer division round up: 3600000 ms
    // left gives 7199999 / 3600000 = 1, and 3600001 ms gives 7200000 / 3600000 = 2. A reset time
    // already past is lifted to 1.
    return juce::jmax ((juce::int64) 1, (resetsAtMs + 3599999 - nowMs) / 3600000);
}

float QuotaGenerateButton::textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

void QuotaGenerateButton::paintDailyLimit (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff444444));
    g.drawRoundedRectangle (OrvantisLookAndFeel::reducedByHalfPixel (bounds), 4.0f, 1.0f);

    // Worked out at paint time, so the hours shown move on only with a repaint.
    const auto hours = hoursUntilReset (quota.resetsAt, juce::Time::currentTimeMillis());
    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (mainFont());
    g.drawText ("Daily limit reached - resets in " + juce::String (hours) + " h", getLocalBounds(), juce::Justification::centred, false);
}

void QuotaGenerateButton::paint (juce::Graphics& g)
{
    if (showsDailyLimit())
    {
        paintDailyLimit (g);
        return;
    }

    const bool enabled = isEnabled();
    OrvantisLookAndFeel::drawPrimaryButton (g, getLocalBounds().toFloat(), {}, enabled, isHovered, isPressed);

    const auto mainText = statusText.isNotEmpty() ? statusText : juce::String ("Generate");
    const auto badge = badgeText();
    g.setColour (enabled ? juce::Colours::white : juce::Colour (0xff5a5a5a));
    g.setFont (mainFont());

    if (badge.isEmpty())
    {
        g.drawText (mainText, getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto width = (float) getWidth(), height = (float) getHeight();
    const float w1 = textWidth (mainFont(), mainText);
    // The 14 px are 7 px of padding on each side of the centred badge text.
    const float w2 = textWidth (badgeFont(), badge) + 14.0f;
    // Caption, 8 px gap and badge are centred as one group: with a width of 200, w1 = 60 and w2 =
    // 80 the group is 148 px wide and starts at 100 - 74 = 26.
    const float x0 = width / 2.0f - (w1 + 8.0f + w2) / 2.0f;
    // The 2 px of slack come out of the gap before the badge, so rounding does not cost the
    // caption its last glyph.
    g.drawText (mainText, juce::Rectangle<float> (x0, 0.0f, w1 + 2.0f, height), juce::Justification::centredLeft, false);

    // A badge text exists only with a quota, so quota.left is valid here. A count of 3 is low, 4
    // is not.
    const bool low = quota.left < 4;
    const juce::Rectangle<float> badgeArea (x0 + w1 + 8.0f, height / 2.0f - 8.0f, w2, 16.0f);
    g.setColour (juce::Colour (low ? lowBadgeColour : badgeColour));
    g.fillRoundedRectangle (badgeArea, 8.0f);
    g.setColour (juce::Colour (low ? 0xffffe2b0 : 0xffdce9f6));
    g.setFont (badgeFont());
    g.drawText (badge, badgeArea, juce::Justification::centred, false);
}
