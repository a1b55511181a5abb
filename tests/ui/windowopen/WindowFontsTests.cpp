// The faces the bundle prepares at load: the window's look hands them out for the default family's
// plain, bold and italic fonts, and text laid out with them is laid out as with JUCE's own faces.

#include "ui/widgets/OrvantisLookAndFeel.h"
#include "ui/widgets/WindowFonts.h"

#include <gtest/gtest.h>

namespace
{
const juce::String texts[] = {
    "Generate",
    "Easy Pro AI ChordFit Band",
    "AVATAR Wo To LT Ty, 0123456789 {}[]()",
    juce::String::fromUTF8 ("\xe2\x9c\xa6 Quick \xc3\x97 2 \xe2\x80\x94 done \xe2\x80\xa2 A\xe2\x80\x99s \xe2\x9a\xa0"),
};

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
