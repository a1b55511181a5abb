// The faces the bundle prepares at load: the window's look hands them out for the default family's
// plain, bold and italic fonts, and text laid out with them is laid out as with JUCE's own faces.

#include "ui/widgets/OrvantisLookAndFeel.h"
#include "ui/widgets/WindowFonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Samples with closely set letter pairs, digits and brackets. The last goes through fromUTF8
// because it has bytes outside ASCII, which juce::String does not accept from a plain literal.
const juce::String texts[] = {
    "Generate",
    "Easy Pro AI ChordFit Band",
    "AVATAR Wo To LT Ty, 0123456789 {}[]()",
    juce::String::fromUTF8 ("\xe2\x9c\xa6 Quick \xc3\x97 2 \xe2\x80\x94 done \xe2\x80\xa2 A\xe2\x80\x99s \xe2\x9a\xa0"),
};

// Compares without tolerance: glyph numbers, offsets and width of each sample, then the outlines.
// Both faces are asked for outlines by the numbers JUCE's own face gave, which is meaningful
// because the numbers were compared first.
void expectSameLayout (juce::Typeface& prepared, juce::Typeface& own, const juce::String& what)
{
    for (const auto& text : texts)
    {
        juce::Array<int> preparedGlyphs, ownGlyphs;
        juce::Array<float> preparedOffsets, ownOffsets;
        prepared.getGlyphPositions (text, preparedGlyphs, preparedOffsets);
        own.getGlyphPositions (text, ownGlyphs, ownOffsets);
        EXPECT_EQ (preparedGlyphs, ownGlyphs) << what << ": " << text;
        EXPECT_EQ (preparedOffsets, ownOffsets) << what << ": " << text;
        EXPECT_EQ (prepared.getStringWidth (text), own.getStringWidth (text)) << what << ": " << text;

        for (const auto glyph : ownGlyphs)
        {
            juce::Path preparedOutline, ownOutline;
            prepared.getOutlineForGlyph (glyph, preparedOutline);
            own.getOutlineForGlyph (glyph, ownOutline);
            EXPECT_EQ (preparedOutline.toString(), ownOutline.toString()) << what << ": glyph " << glyph;
        }
    }
}
} // namespace

TEST (WindowFonts, TheLookHandsOutTheBundlesFacesForTheDefaultFamilyAndTheyLayTextOutAsJucesOwn)
{
    // Declared first so that JUCE is shut down only after the faces and the look are gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    const WindowFonts fonts;
    OrvantisLookAndFeel look;

    for (const auto style : { juce::Font::plain, juce::Font::bold, juce::Font::italic })
    {
        const juce::Font font (13.0f, style);
        const auto what = "style " + font.getTypefaceStyle();
        const auto prepared = WindowFonts::findPrepared (font);
        ASSERT_NE (prepared, nullptr) << what;
        EXPECT_EQ (look.getTypefaceForFont (font), prepared) << what;
        EXPECT_EQ (WindowFonts::findPrepared (juce::Font (11.0f, style)), prepared) << what << ": one face for every height";
        EXPECT_EQ (prepared->getName(), juce::Font::getDefaultTypefaceForFont (font)->getName()) << what;

        // Asked of JUCE directly, past the look, so that it is an independent reference.
        const auto own = juce::Font::getDefaultTypefaceForFont (font);
        expectSameLayout (*prepared, *own, what);
    }

    // Other families and styles get JUCE's own face, made for them.
    for (const auto& other : { juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain),
                               juce::Font (13.0f, juce::Font::bold | juce::Font::italic) })
    {
        EXPECT_EQ (WindowFonts::findPrepared (other), nullptr) << other.getTypefaceName() << " " << other.getTypefaceStyle();
        EXPECT_NE (look.getTypefaceForFont (other), nullptr);
    }
}

namespace
{
/** The brightest pixel of each row of an "i" drawn white on black at `height` in `style`
    through the window's faces, at `scale`, its baseline `offset` below a whole unit
    (0 is the background). */
std::vector<int> rowsOfAnI (float height, int style, float scale, float offset)
{
    // Leaves room around the glyph: at height 11 and scale 2 the side is 44 + 4 = 48 pixels, and
    // the baseline at floor (13.75) = 13 units lands on row 26 when the offset is 0.
    const auto size = juce::roundToInt (2.0f * height * scale) + 4;
    juce::Image image (juce::Image::RGB, size, size, true);
    {
        // The context has its own block so that drawing is finished before the pixels are read.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::GlyphArrangement glyphs;
        // The floor puts the baseline on a whole unit, so `offset` alone sets its fraction; at
        // scale 2 an offset of 0.3 becomes 0.6 of a pixel.
        glyphs.addLineOfText (juce::Font (height, style), "i", height * 0.5f, std::floor (height * 1.25f) + offset);
        g.setColour (juce::Colours::white);
        glyphs.draw (g);
    }

    std::vector<int> rows;
    for (int y = 0; y < size; ++y)
    {
        int brightest = 0;
        for (int x = 0; x < size; ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());
        rows.push_back (brightest);
    }
    return rows;
}

/** True when a row of background lies between the first and the last inked rows. */
bool dotStandsApart (const std::vector<int>& rows)
{
    const auto inked = [] (int brightness) { return brightness > 0; };
    const auto first = std::find_if (rows.begin(), rows.end(), inked);
    // base() turns the reverse iterator into one past the last inked row. For rows 0, 9, 0, 7, 8,
    // 0 the range covers indices 1 to 4 and the gap at index 2 gives true; 0, 5, 6, 0 has no gap
    // and gives false.
    const auto last = std::find_if (rows.rbegin(), rows.rend(), inked).base();
    // An image without ink is ruled out first, since `last` would then lie before `first` and the
    // search would run over an invalid range.
    return first != rows.end() && std::find_if_not (first, last, inked) != last;
}
} // namespace

TEST (WindowFonts, TheDotOfAnIStandsApartFromItsStemAtEverySizeTheWindowDrawsAt100And200Percent)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const WindowFonts fonts;
    OrvantisLookAndFeel look;
    // Fonts find their faces through the default look, so this makes the drawing use the window's.
    // The cache is emptied next because it could still hold faces found earlier.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    juce::Typeface::clearTypefaceCache();

    struct Case
    {
        int style;
        std::initializer_list<float> heights;
    };
    // 7 bold and 10 plain heights, each at 2 scales and 4 baseline offsets: 56 + 80 = 136
    // drawings.
    for (const auto& c : { Case { juce::Font::bold, { 11.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 24.0f } },
                           Case { juce::Font::plain, { 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 18.0f, 22.0f } } })
        for (const auto height : c.heights)
            for (const auto scale : { 1.0f, 2.0f })
                for (const auto offset : { 0.0f, 0.3f, 0.5f, 0.8f })
                    EXPECT_TRUE (dotStandsApart (rowsOfAnI (height, c.style, scale, offset)))
                        << (c.style == juce::Font::bold ? "bold " : "plain ") << height << " px at " << scale * 100.0f << " %, baseline +"
                        << offset;

    // The look is a local object, so the default must stop pointing to it before it is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
