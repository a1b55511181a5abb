#include "ui/widgets/FittedText.h"

namespace
{
/** The name of the property that remembers the tooltip this file gave a control. */
const juce::Identifier wholeTextTooltip ("fittedTextTooltip");

/** `words` on lines no wider than `width`, a word wider than that alone on its line. */
juce::StringArray wrap (const juce::Font& font, const juce::StringArray& words, float width)
{
    juce::StringArray lines;
    juce::String line;
    for (const auto& word : words)
    {
        const auto longer = line.isEmpty() ? word : line + " " + word;
        if (line.isNotEmpty() && font.getStringWidthFloat (longer) > width)
        {
            lines.add (line);
            line = word;
        }
        else
        {
            line = longer;
        }
    }
    if (line.isNotEmpty())
        lines.add (line);
    return lines;
}

/** Joins the lines beyond the first `count` onto the last of them, which is then cut. */
void joinLinesBeyond (juce::StringArray& lines, int count)
{
    while (lines.size() > count)
    {
        lines.set (count - 1, lines[count - 1] + " " + lines[count]);
        lines.remove (count);
    }
}

/** The lines `text` takes in a box `width` wide that holds `maximumLines`: unnarrowed when they
    fit, else narrowed; the words that find no line join the last one, which is then cut. */
juce::StringArray linesFor (const juce::Font& font, const juce::String& text, float width, int maximumLines, float minimumScale)
{
    if (maximumLines <= 1 || font.getStringWidthFloat (text) * minimumScale < width)
        return { text };

    auto words = juce::StringArray::fromTokens (text, " \t", {});
    words.removeEmptyStrings();

    auto lines = wrap (font, words, width);
    if (lines.size() > maximumLines)
        lines = wrap (font, words, width / minimumScale);

    joinLinesBeyond (lines, maximumLines);
    return lines;
}

/** The characters of `text` other than white space. */
juce::String withoutSpaces (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}

juce::String charactersOf (juce::GlyphArrangement& glyphs, int start)
{
    juce::String shown;
    for (int i = start; i < glyphs.getNumGlyphs(); ++i)
        shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    return withoutSpaces (shown);
}
} // namespace

FittedText FittedText::layOut (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                               juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    const auto minimumScale = minimumHorizontalScale > 0.0f ? minimumHorizontalScale : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const auto lineHeight = font.getHeight();
    const auto linesInBox = lineHeight > 0.0f ? (int) std::floor (area.getHeight() / lineHeight + 0.001f) : 1;
    const auto usableLines = juce::jmax (1, juce::jmin (maximumLines, linesInBox));

    FittedText fitted;
    if (text.trim().isEmpty())
        return fitted;

    // A box with no room shows nothing of the text, not even an ellipsis.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
    {
        fitted.cut = true;
        return fitted;
    }

    for (const auto& paragraph : juce::StringArray::fromLines (text.trim()))
        fitted.lines.addArray (linesFor (font, paragraph.trim(), area.getWidth(), usableLines, minimumScale));
    joinLinesBeyond (fitted.lines, usableLines);

    const auto blockHeight = lineHeight * (float) fitted.lines.size();
    auto top = area.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        top += (area.getHeight() - blockHeight) * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        top += area.getHeight() - blockHeight;

    const auto lineJustification = juce::Justification (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    for (int i = 0; i < fitted.lines.size(); ++i)
    {
        const auto start = fitted.glyphs.getNumGlyphs();
        fitted.glyphs.addFittedText (font, fitted.lines[i], area.getX(), top + lineHeight * (float) i, area.getWidth(), lineHeight,
                                     lineJustification, 1, minimumScale);
        fitted.cut = fitted.cut || charactersOf (fitted.glyphs, start) != withoutSpaces (fitted.lines[i]);
    }
    return fitted;
}

bool FittedText::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                       int maximumLines, float minimumHorizontalScale)
{
    const auto fitted = layOut (g.getCurrentFont(), text, area, justification, maximumLines, minimumHorizontalScale);
    fitted.glyphs.draw (g);
    return fitted.cut;
}

void FittedText::offerWholeText (juce::Component& control, const juce::String& text, bool cut)
{
    auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control);
    if (client == nullptr)
        return;

    auto& properties = control.getProperties();
    const auto ours = properties[wholeTextTooltip].toString();
    const auto current = client->getTooltip();
    const auto free = current.isEmpty() || (ours.isNotEmpty() && current == ours);
    if (! free)
        return;

    if (cut && current != text)
    {
        client->setTooltip (text);
        properties.set (wholeTextTooltip, text);
    }
    else if (! cut && ours.isNotEmpty())
    {
        client->setTooltip ({});
        properties.remove (wholeTextTooltip);
    }
}
