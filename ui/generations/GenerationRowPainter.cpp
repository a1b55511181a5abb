/*
 * Draws one row of the generations list into a juce::Graphics: background, control strip, name and
 * details box. The methods share only the graphics context and the row's size, so the caller picks
 * the passes and their order; paintBackground covers everything in the clip region and therefore
 * has to come first. The strip's controls are drawn around the centres of cells supplied by
 * GenerationRowLayout. The name and the details use fixed pixel offsets instead, with the top 45
 * pixels belonging to the strip and the rest to the details.
 */
#include "ui/generations/GenerationRowPainter.h"

#include "ui/generations/GenerationRowInfo.h"
#include "ui/widgets/FittedText.h"

namespace
{
const juce::Colour orange { 0xffff8c00 };
const juce::Colour gold { 0xffffd700 };
const juce::Colour liveBlue { 0xff3d85c6 };
const juce::Colour labelText { 0xffe0e0e0 };
const juce::Colour valueText { 0xffe8e8e8 };
const juce::Colour dimIcon { 0xff5a5a5a };

// The halving is done in integers, so the centre falls on a whole pixel: a cell 45 wide starting
// at 0 gives 22, not 22.5.
juce::Point<float> centreOf (juce::Rectangle<int> area)
{
    return { (float) (area.getX() + area.getWidth() / 2), (float) (area.getY() + area.getHeight() / 2) };
}

// The path is left open, so only the two arms meeting at the tip `b` are stroked.
void strokeChevron (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.startNewSubPath (a);
    path.lineTo (b);
    path.lineTo (c);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The glyph reaches one unit from the centre in each direction, so it fills half of the cell's
// shorter side. All parts are open lines meant to be stroked, not filled.
juce::Path trashCan (juce::Point<float> centre, float unit)
{
    // A lid with its handle over a tapered body with two ribs, `unit` being a quarter of the cell.
    juce::Path path;
    const auto x = centre.x, y = centre.y;
    path.startNewSubPath (x - unit, y - 0.7f * unit);
    path.lineTo (x + unit, y - 0.7f * unit);
    path.startNewSubPath (x - 0.35f * unit, y - 0.7f * unit);
    path.lineTo (x - 0.35f * unit, y - unit);
    path.lineTo (x + 0.35f * unit, y - unit);
    path.lineTo (x + 0.35f * unit, y - 0.7f * unit);
    path.startNewSubPath (x - 0.8f * unit, y - 0.5f * unit);
    path.lineTo (x - 0.65f * unit, y + unit);
    path.lineTo (x + 0.65f * unit, y + unit);
    path.lineTo (x + 0.8f * unit, y - 0.5f * unit);
    path.startNewSubPath (x - 0.25f * unit, y - 0.25f * unit);
    path.lineTo (x - 0.25f * unit, y + 0.7f * unit);
    path.startNewSubPath (x + 0.25f * unit, y - 0.25f * unit);
    path.lineTo (x + 0.25f * unit, y + 0.7f * unit);
    return path;
}

juce::Path star (juce::Point<float> centre, float outer)
{
    juce::Path path;
    // The inner radius is 40% of the outer one, and a start angle of 0 puts the first point
    // straight up.
    path.addStar (centre, 5, outer * 0.4f, outer, 0.0f);
    return path;
}
} // namespace

// The graphics context is held by reference, so a painter must not outlive the paint call it was
// made for.
GenerationRowPainter::GenerationRowPainter (juce::Graphics& graphics, int rowWidth, int rowHeight)
    : g (graphics),
      width (rowWidth),
      height (rowHeight)
{
}

void GenerationRowPainter::paintBackground (int rowIndex, bool expanded, float flashAlpha)
{
    // fillAll covers the clip region rather than width by height. The expanded shade wins over the
    // alternation, in which odd rows are the darker ones.
    g.fillAll (expanded ? juce::Colour (0xff3a3a3a) : juce::Colour (rowIndex % 2 != 0 ? 0xff1a1a1a : 0xff262626));

    // The colour literal has no alpha byte and would be invisible without withAlpha. The overlay
    // peaks at 0.3, so a flash of 0.5 tints the row at 0.15.
    if (flashAlpha > 0.0f)
        g.fillAll (juce::Colour (0xff8c00).withAlpha (juce::jlimit (0.0f, 1.0f, 0.3f * flashAlpha)));
}

void GenerationRowPainter::paintStrip (const GenerationRowLayout& layout, const Strip& strip)
{
    // The bar uses the full row height, so in an expanded row it runs down beside the details too.
    if (strip.armed)
    {
        g.setColour (orange);
        g.fillRect (0, 0, 3, height);
    }

    // The chevron points down when expanded and right when collapsed; both forms use the same
    // offsets with x and y swapped.
    auto c = centreOf (layout.getExpandArea());
    g.setColour (labelText);
    if (strip.expanded)
        strokeChevron (g, { c.x - 6.0f, c.y - 1.8f }, { c.x, c.y + 3.0f }, { c.x + 6.0f, c.y - 1.8f });
    else
        strokeChevron (g, { c.x - 1.8f, c.y - 6.0f }, { c.x + 3.0f, c.y }, { c.x - 1.8f, c.y + 6.0f });

    c = centreOf (layout.getSelectArea());
    const juce::Rectangle<float> box (c.x - 7.0f, c.y - 7.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (strip.selectedForPlay ? orange : juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (box, 3.0f, 1.5f);
    if (strip.selectedForPlay)
    {
        juce::Path tick;
        tick.startNewSubPath (c.x - 4.0f, c.y);
        tick.lineTo (c.x - 1.0f, c.y + 3.0f);
        tick.lineTo (c.x + 4.0f, c.y - 3.0f);
        g.setColour (orange);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    paintPlayButton (layout.getPlayArea(), strip);

    c = centreOf (layout.getDragArea());
    g.setColour (labelText);
    // Two columns of three dots. Subtracting the radius of 2 centres each 4 pixel dot on its
    // offset.
    for (auto dy : { -6.0f, 0.0f, 6.0f })
        for (auto dx : { -3.0f, 3.0f })
            g.fillEllipse (c.x + dx - 2.0f, c.y + dy - 2.0f, 4.0f, 4.0f);

    const auto deleteArea = layout.getDeleteArea();
    // The shorter side sets the scale so that the can fits a narrow cell: 24 by 45 gives a unit of
    // 6 and a can 12 pixels across.
    const auto deleteUnit = (float) juce::jmin (deleteArea.getWidth(), deleteArea.getHeight()) / 4.0f;
    g.setColour (strip.deleteHovered ? orange : dimIcon);
    g.strokePath (trashCan (centreOf (deleteArea), deleteUnit), juce::PathStrokeType (1.2f));

    const auto favoriteArea = layout.getFavoriteArea();
    const auto outer = 0.35f * (float) juce::jmin (favoriteArea.getWidth(), favoriteArea.getHeight());
    // The favourite state is tested before hovering, so a gold star stays gold under the mouse.
    g.setColour (strip.favorite ? gold : (strip.favoriteHovered ? labelText : dimIcon));
    g.fillPath (star (centreOf (favoriteArea), outer));
}

void GenerationRowPainter::paintPlayButton (juce::Rectangle<int> playArea, const Strip& strip)
{
    const auto c = centreOf (playArea);
    // The circle takes the largest radius that fits the cell, and the symbols inside scale with
    // it.
    const auto r = (float) juce::jmin (playArea.getWidth(), playArea.getHeight()) / 2.0f;
    const juce::Rectangle<float> circle (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    auto base = juce::Colour (0xff2a2a2a);
    if (strip.liveMode)
        base = base.interpolatedWith (liveBlue, 0.45f);

    g.setGradientFill (juce::ColourGradient (base.brighter (0.1f), c.x, c.y - r, base.darker (0.1f), c.x, c.y + r, false));
    g.fillEllipse (circle);
    // The leading byte is the alpha: about 70% for the live outline and 30% for the plain white
    // one.
    g.setColour (strip.liveMode ? juce::Colour (0xb23d85c6) : juce::Colour (0x4cffffff));
    g.drawEllipse (circle, 1.0f);

    const auto t = 0.6f * r;
    if (strip.playing)
    {
        // As the phase goes from 0 to 1 the ring brightens from 0.25 to 0.75 alpha and shrinks
        // inwards by 1.5 pixels. The limit keeps the alpha valid if the phase leaves that range.
        g.setColour (orange.withAlpha (juce::jlimit (0.0f, 1.0f, 0.25f + 0.5f * strip.pulsePhase)));
        g.drawEllipse (circle.reduced (1.5f * strip.pulsePhase), 2.0f);
        g.setColour (juce::Colours::white);
        g.fillRect (c.x - t / 2.0f, c.y - t / 2.0f, t, t);
    }
    else
    {
        juce::Path triangle;
        // The triangle reaches 0.3t left and 0.7t right of the centre, which puts its centre of
        // mass almost on the circle's centre.
        triangle.addTriangle (c.x - 0.3f * t, c.y - 0.5f * t, c.x - 0.3f * t, c.y + 0.5f * t, c.x + 0.7f * t, c.y);
        g.setColour (orange);
        g.fillPath (triangle);
    }
}

juce::String GenerationRowPainter::wholeName (const juce::String& transformationType, const juce::String& filename)
{
    return GenerationRowInfo::shown (transformationType) + " " + fileNameText (filename);
}

juce::String GenerationRowPainter::fileNameText (const juce::String& filename)
{
    // The escaped bytes are a UTF-8 middle dot; CharPointer_UTF8 is needed because a plain char
    // literal is expected to be ASCII.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb7 ")) + GenerationRowInfo::shown (filename);
}

bool GenerationRowPainter::paintName (const GenerationRowLayout& layout, const juce::String& transformationType,
                                      const juce::String& filename)
{
    const juce::Font font (13.0f);
    g.setFont (font);

    // The type takes the width it needs and the file name gets the remainder. With a width of 400,
    // x0 at 120 and a type 80 wide, the name starts at 204 and is 192 wide, ending 4 pixels before
    // the row's edge.
    const auto x0 = layout.getFavoriteArea().getRight() + 5;
    const auto available = width - x0 - 4;
    const auto type = GenerationRowInfo::shown (transformationType);
    // Rounding up keeps a fractional text width from causing a needless cut; the inner limit stops
    // a very narrow row from giving a negative width.
    const auto tw = juce::jmin ((int) std::ceil (font.getStringWidthFloat (type)), juce::jmax (0, available));
    const auto nameWidth = width - x0 - tw - 8;

    g.setColour (orange);
    auto cut = tw <= 0 || FittedText::draw (g, type, juce::Rectangle<int> (x0, 0, tw, 45).toFloat(), juce::Justification::centredLeft, 1);
    g.setColour (valueText);
    // `cut` has to come last: tested first, a cut type would short-circuit the expression and the
    // file name would not be drawn. A part left without width is skipped and counts as cut.
    cut = nameWidth <= 0
        || FittedText::draw (g, fileNameText (filename), juce::Rectangle<int> (x0 + tw + 4, 0, nameWidth, 45).toFloat(),
                             juce::Justification::centredLeft, 1)
        || cut;
    return cut;
}

void GenerationRowPainter::paintDetails (const juce::StringArray& lines)
{
    g.setColour (juce::Colour (0xff242424));
    g.fillRect (0, 45, width, juce::jmax (height - 45, 0));
    if (width > 0)
    {
        g.setColour (juce::Colour (0xff3a3a3a));
        g.fillRect (0, 45, width, 1);
    }

    // The box sits in the right half: for a width of 600 it runs from 310 to 580.
    const auto half = width / 2;
    const juce::Rectangle<float> box ((float) (half + 10), 95.0f, (float) (half - 30), 130.0f);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (0xff444444));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setFont (juce::Font (13.0f));
    // Values end 12 pixels inside the box: at a width of 600 they are 148 wide, from 420 to 568.
    // The lower limit on `half` keeps them at least 20 wide in a narrow row.
    const auto valueWidth = juce::jmax (half, 172) - 152;

    // Lines are read as label, value pairs, and a last label without a value is left out. The box
    // ends at 225, so six pairs fit (the sixth ends at 215).
    for (int i = 0, y = 107; i + 1 < lines.size(); i += 2, y += 18)
    {
        g.setColour (labelText);
        g.drawText (lines[i], half + 22, y, 95, 18, juce::Justification::centredLeft, true);
        g.setColour (i == 0 ? orange : valueText);
        g.drawText (lines[i + 1], half + 120, y, valueWidth, 18, juce::Justification::centredLeft, true);
    }
}
