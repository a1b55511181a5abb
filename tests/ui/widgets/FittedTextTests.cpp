/*
 * Runs a table of texts and box sizes through FittedText::layOut and checks the lines, the cut
 * flag and the right edge of the glyphs.
 */
#include "ui/widgets/FittedText.h"

#include <gtest/gtest.h>

TEST (FittedText, BreaksOnlyBetweenWordsNarrowsThenCutsAndKeepsToTheLinesTheBoxHolds)
{
    const juce::Font font (13.0f);
    const auto wide = font.getStringWidthFloat ("Generate Melody") + 10.0f;
    // Wide enough for either word of "Generate Melody" but not for both, which forces the choice
    // between breaking and cutting.
    const auto oneWord = font.getStringWidthFloat ("Generate") + 4.0f;

    struct Case
    {
        const char* what;
        const char* text;
        float width, height;
        int maximumLines;
        // The lines hold their text in full even when `cut` is true: a 30 pixel box still reports
        // "Generate" and "Bassline", and the shortening shows in the glyphs alone.
        juce::StringArray lines;
        bool cut;
    };
    const Case cases[] {
        { "fits on one line", "Generate Melody", wide, 40.0f, 2, { "Generate Melody" }, false },
        { "two lines, broken at the space", "Generate Melody", oneWord, 40.0f, 2, { "Generate", "Melody" }, false },
        { "a box one line high keeps one line", "Generate Melody", oneWord, 16.0f, 2, { "Generate Melody" }, true },
        { "a line break of the text is kept", "Change\nChords", wide, 40.0f, 2, { "Change", "Chords" }, false },
        { "a word too long for its line is cut, not broken", "Generate Bassline", 30.0f, 40.0f, 2, { "Generate", "Bassline" }, true },
        { "words beyond the last line join it, cut",
          "one two three four five six seven eight nine ten eleven twelve",
          oneWord,
          40.0f,
          2,
          { "one two three", "four five six seven eight nine ten eleven twelve" },
          true },
        { "an empty box shows nothing", "Generate", 0.0f, 40.0f, 2, {}, true },
    };

    for (const auto& c : cases)
    {
        auto fitted = FittedText::layOut (font, c.text, { 0.0f, 0.0f, c.width, c.height }, juce::Justification::centred, c.maximumLines);
        EXPECT_EQ (fitted.lines, c.lines) << c.what << ": " << fitted.lines.joinIntoString (" | ");
        EXPECT_EQ (fitted.cut, c.cut) << c.what;
        // The half pixel allows for rounding in the glyph positions. An empty layout has no glyphs
        // and passes here, so its lines and flag carry that case.
        for (int i = 0; i < fitted.glyphs.getNumGlyphs(); ++i)
            EXPECT_LE (fitted.glyphs.getGlyph (i).getRight(), c.width + 0.5f) << c.what;
    }
}
