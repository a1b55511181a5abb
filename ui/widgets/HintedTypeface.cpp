/*
 * Draws text with hinted glyph shapes while metrics, glyph numbers and plain outlines still come
 * from the wrapped face, so layout does not change. The two sources part in getEdgeTableForGlyph:
 * horizontalScaleOf decides whether the transform suits hinting, the hinted outline arrives as a
 * list of steps, and pathOf turns those into the path that is rasterised. If the transform or the
 * outline is refused, the wrapped face supplies the glyph instead.
 */
#include "ui/widgets/HintedTypeface.h"

namespace
{
using Step = orvantis::platform::HintedGlyphs::Step;

juce::Path pathOf (const std::vector<Step>& steps)
{
    juce::Path path;
    for (const auto& s : steps)
    {
        // A step's kind tells how many of its point pairs count: one for a start or line, two for
        // a quadratic, three for a cubic, the end point last.
        switch (s.kind)
        {
        case Step::Kind::start:
            path.startNewSubPath (s.x1, s.y1);
            break;
        case Step::Kind::line:
            path.lineTo (s.x1, s.y1);
            break;
        case Step::Kind::quadratic:
            path.quadraticTo (s.x1, s.y1, s.x2, s.y2);
            break;
        case Step::Kind::cubic:
            path.cubicTo (s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
            break;
        case Step::Kind::close:
            path.closeSubPath();
            break;
        }
    }
    return path;
}

/** The horizontal scale of a glyph transform that only scales (JUCE's glyph cache passes
    scale (height × horizontal scale, height)); 0 for any other transform. */
float horizontalScaleOf (const juce::AffineTransform& t, float fontHeight)
{
    const auto onlyScales = t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat02 == 0.0f && t.mat12 == 0.0f;
    // The vertical scale may miss the font height by a thousandth, 0.02 at height 20, so float
    // rounding does not reject a plain scale.
    if (! onlyScales || fontHeight <= 0.0f || std::abs (t.mat11 - fontHeight) > 0.001f * fontHeight || t.mat00 <= 0.0f)
        return 0.0f;
    // A transform scaling by 18 across and 20 down at font height 20 gives 0.9.
    return t.mat00 / fontHeight;
}
} // namespace

HintedTypeface::HintedTypeface (juce::Typeface::Ptr face)
    : juce::Typeface (face->getName(), face->getStyle()),
      unhinted (face),
      hinted (face->getName(), face->getStyle())
{
}

juce::Typeface::Ptr HintedTypeface::wrap (juce::Typeface::Ptr face)
{
    // The constructor dereferences the face at once, so null has to be stopped here.
    if (face == nullptr || dynamic_cast<HintedTypeface*> (face.get()) != nullptr)
        return face;
    return new HintedTypeface (face);
}

void HintedTypeface::prepare()
{
    hinted.prepare();
}

float HintedTypeface::getAscent() const
{
    return unhinted->getAscent();
}

float HintedTypeface::getDescent() const
{
    return unhinted->getDescent();
}

float HintedTypeface::getHeightToPointsFactor() const
{
    return unhinted->getHeightToPointsFactor();
}

float HintedTypeface::getStringWidth (const juce::String& text)
{
    return unhinted->getStringWidth (text);
}

void HintedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    unhinted->getGlyphPositions (text, glyphs, xOffsets);
}

bool HintedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return unhinted->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* HintedTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    // The wrapped faces number their glyphs by character.
    const auto horizontalScale = horizontalScaleOf (transform, fontHeight);
    std::vector<Step> steps;
    if (horizontalScale > 0.0f && hinted.outline ((juce::juce_wchar) glyphNumber, fontHeight, horizontalScale, steps))
    {
        const auto path = pathOf (steps);
        // An outline with nothing to fill ends here as null and does not fall through to the
        // wrapped face.
        if (path.isEmpty())
            return nullptr;
        // The steps are already at pixel size, so the path is rasterised with an identity
        // transform.
        return new juce::EdgeTable (path.getBounds().getSmallestIntegerContainer().expanded (1, 0), path, {});
    }
    return unhinted->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
