#pragma once

#include "platform/HintedGlyphs.h"

#include <juce_graphics/juce_graphics.h>

/** A face of the window that lays text out exactly as the JUCE face it wraps, but draws each
    glyph from the font's outline hinted for the pixel size it is drawn at, so that small gaps
    and thin strokes land on whole pixel rows (see HintedGlyphs). Glyphs the font lacks, and
    glyphs drawn rotated or sheared, come from the wrapped face. */
class HintedTypeface : public juce::Typeface
{
public:
    explicit HintedTypeface (juce::Typeface::Ptr unhinted);

    /** `face` wrapped in a HintedTypeface, or `face` itself when it is null or already one. */
    static juce::Typeface::Ptr wrap (juce::Typeface::Ptr face);

    /** Opens the font's hinted outlines ahead of the first glyph drawn (any thread). */
    void prepare();

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String&) override;
    void getGlyphPositions (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path&) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;

private:
    const juce::Typeface::Ptr unhinted;
    orvantis::platform::HintedGlyphs hinted;

    JUCE_DECLARE_NON_COPYABLE (HintedTypeface)
};
