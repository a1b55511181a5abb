/*
 * Paints the playhead in layers from back to front: the trail, the glow, then the core, so the
 * brightest strokes end up on top. The style picks only the trail and glow colours; the core stays
 * white.
 */
#include "ui/views/PlayheadRenderer.h"

namespace
{
struct TrailLine
{
    float offset;
    juce::uint8 alpha;
    float thickness;
};

// Oldest first: each step nearer the head is brighter and thicker.
constexpr TrailLine trail[] = {
    { -21.0f, 0x0d, 0.6f }, { -18.0f, 0x1a, 0.8f }, { -15.0f, 0x26, 1.0f }, { -12.0f, 0x33, 1.2f },
    { -9.0f, 0x40, 1.4f },  { -6.0f, 0x4c, 1.6f },  { -3.0f, 0x59, 1.8f },  { 0.0f, 0x66, 2.0f },
};

juce::Colour trailColour (PlayheadRenderer::Style style)
{
    return juce::Colour (style == PlayheadRenderer::phraseStyle ? 0xffc8ffc8u : 0xffffc896u);
}

juce::Colour glowColour (PlayheadRenderer::Style style)
{
    return juce::Colour (style == PlayheadRenderer::phraseStyle ? 0x4c96ff96u : 0x4cff9664u);
}

void verticalLine (juce::Graphics& g, float x, float top, float bottom, float thickness)
{
    g.drawLine (x, top, x, bottom, thickness);
}
} // namespace

void PlayheadRenderer::paint (juce::Graphics& g, juce::Rectangle<float> area, float progress, Style style)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    // With an area starting at 10 and 200 wide, progress 0.25 puts the line at 60 and the oldest
    // trail line at 39.
    const auto x = area.getX() + progress * area.getWidth();
    const auto top = area.getY();
    const auto bottom = area.getBottom();

    const auto trailBase = trailColour (style);
    for (const auto& line : trail)
    {
        const auto lineX = x + line.offset;
        if (lineX < area.getX())
            continue;

        g.setColour (trailBase.withAlpha (line.alpha));
        verticalLine (g, lineX, top, bottom, line.thickness);
    }

    g.setColour (glowColour (style));
    // The two strokes overlap in the middle and end 2.5 pixels either side of `x`, within
    // `reachRight`; a wider glow needs that constant raised.
    verticalLine (g, x - 1.0f, top, bottom, 3.0f);
    verticalLine (g, x + 1.0f, top, bottom, 3.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf2));
    verticalLine (g, x, top, bottom, 2.0f);

    g.setColour (juce::Colours::white);
    verticalLine (g, x, top + 2.0f, bottom - 2.0f, 1.0f);
}
