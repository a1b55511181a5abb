#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvantis::platform
{
/** Glyph outlines of one installed font face, hinted by FreeType for the pixel size they are
    drawn at.

    JUCE 7 draws text on Linux from the fonts' unhinted outlines, so a small gap of a glyph (the
    one between the dot of an "i" and its stem is less than a pixel at the window's sizes) falls
    across two pixel rows and closes up. The font's own hinting moves such edges onto whole
    pixels. The face is the one installed for the family and style JUCE names; it is opened on
    the first outline asked of it. Any thread; calls are serialised. */
class HintedGlyphs
{
public:
    /** One step of an outline, in pixels, y growing downwards from the baseline. */
    struct Step
    {
        enum class Kind
        {
            start,
            line,
            quadratic,
            cubic,
            close
        };

        Kind kind;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    };

    HintedGlyphs (const juce::String& family, const juce::String& style);
    ~HintedGlyphs();

    /** Finds and opens the face now rather than at the first outline asked of it. */
    void prepare();

    /** The outline of `character` hinted for text of `fontHeight` pixels (ascent plus descent, as
        JUCE measures a font), its x stretched by `horizontalScale` after hinting. False, with
        `steps` empty, when the face has no such glyph or was not found. */
    bool outline (juce::juce_wchar character, float fontHeight, float horizontalScale, std::vector<Step>& steps);

private:
    struct Face;
    std::unique_ptr<Face> face;
    JUCE_DECLARE_NON_COPYABLE (HintedGlyphs)
};
} // namespace orvantis::platform
