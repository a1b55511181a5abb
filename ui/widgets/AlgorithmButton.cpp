/*
 * Draws and runs a clickable card with an image or a lettered disc, a name below it and a round
 * pencil spot in the top right corner. The mouse handlers and setters only change flags and ask
 * for a repaint, and `paint` derives the whole look from those flags. A press goes either to the
 * spot's callback or to the selection, never to both. Selection changes are reported through
 * `onToggle`, while the editing state affects the look alone.
 */
#include "ui/widgets/AlgorithmButton.h"

namespace
{
/** Each of red, green and blue with its distance to white divided by 1.3, alpha kept. */
juce::Colour brightened (juce::Colour c)
{
    // Stays within 0 to 255 without clamping: 61 becomes 255 - 194 / 1.3, cut to 105, and 255
    // stays 255.
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0 - (255 - v) / 1.3); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// The outline has its tip at the bottom, at y 13, and its blunt end at y -1.5; `paintSettingsSpot`
// turns and places it.
juce::Path pencilPath()
{
    juce::Path pencil;
    pencil.startNewSubPath (0.0f, 13.0f);
    pencil.lineTo (-2.5f, 10.0f);
    pencil.lineTo (-2.5f, 0.0f);
    pencil.lineTo (-1.5f, -1.5f);
    pencil.lineTo (1.5f, -1.5f);
    pencil.lineTo (2.5f, 0.0f);
    pencil.lineTo (2.5f, 10.0f);
    pencil.closeSubPath();
    return pencil;
}
} // namespace

AlgorithmButton::AlgorithmButton (const juce::String& algorithmId, const juce::String& shortNameText,
                                  const juce::String& fullNameText, const juce::String& descriptionText,
                                  const juce::String& iconText, juce::Colour iconColour)
    : id (algorithmId), shortName (shortNameText), fullName (fullNameText), description (descriptionText),
      icon (iconText), colour (iconColour)
{
    setRepaintsOnMouseActivity (true);
}

AlgorithmButton::~AlgorithmButton() = default;

void AlgorithmButton::setSelected (bool shouldBeSelected)
{
    // Besides sparing a repaint, this ends the round trip when an `onToggle` handler sets the same
    // value again, since the flag is stored before the call.
    if (isSelected == shouldBeSelected)
        return;

    isSelected = shouldBeSelected;
    repaint();
    if (onToggle)
        onToggle (isSelected);
}

void AlgorithmButton::setEditing (bool shouldBeEditing)
{
    if (isEditing == shouldBeEditing)
        return;

    isEditing = shouldBeEditing;
    repaint();
}

juce::Rectangle<int> AlgorithmButton::getSettingsHotSpot() const
{
    const auto right = juce::jmax (0, getWidth() - 4);
    // A width of 100 gives 74 to 96 across, one pixel more on each side than the circle drawn in
    // `paintSettingsSpot`; the two have to move together.
    return { right - 22, 4, 22, 22 };
}

juce::Rectangle<float> AlgorithmButton::getIconArea() const
{
    const auto cw = juce::jmax (0, getWidth() - 2);
    const auto ch = juce::jmax (0, getHeight() - 2);
    const auto availableWidth = (float) juce::jmax (0, cw - 6);
    const auto availableHeight = (float) (ch - 22);
    // The 22 pixels taken off the height keep the name's strip free. At 100 by 110 the room is 92
    // by 86, so the size is 72 and the area starts at (14, 11); a button too small for an icon
    // gets size 0.
    const auto size = juce::jmax (0.0f, juce::jmin (72.0f, availableWidth, availableHeight));
    return { 4.0f + availableWidth / 2.0f - size / 2.0f, 4.0f + (availableHeight - size) / 2.0f, size, size };
}

void AlgorithmButton::mouseMove (const juce::MouseEvent& event)
{
    const auto over = isHovered && getSettingsHotSpot().contains (event.getPosition());
    if (over != isSettingsHovered)
    {
        isSettingsHovered = over;
        repaint();
    }
}

void AlgorithmButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void AlgorithmButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    // No move event follows once the pointer has left, so the spot's highlight has to be cleared
    // here.
    isSettingsHovered = false;
    repaint();
}

void AlgorithmButton::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    // A press on the spot leaves the selection alone. Where the spot is not shown or has no
    // callback, the same press toggles the card like any other.
    if (settingsSpotShown() && getSettingsHotSpot().contains (event.getPosition()) && onSettingsClicked)
    {
        onSettingsClicked();
        return;
    }

    isSelected = ! isSelected;
    repaint();
    if (onToggle)
        onToggle (isSelected);
}

void AlgorithmButton::resized() {}

void AlgorithmButton::paint (juce::Graphics& g)
{
    const auto cw = (float) juce::jmax (0, getWidth() - 2);
    const auto ch = (float) juce::jmax (0, getHeight() - 2);
    const juce::Rectangle<float> card (1.0f, 1.0f, cw, ch);

    g.setColour (juce::Colour (isSelected ? 0xff3d3d3d : isHovered ? 0xff353535 : 0xff2a2a2a));
    g.fillRoundedRectangle (card, 6.0f);

    if (isEditing)
    {
        g.setColour (juce::Colour (0x1fff8c00));
        g.fillRoundedRectangle (card, 6.0f);
    }

    if (isSelected)
    {
        // Drawn after the fill and the editing tint, so neither covers the outline.
        g.setColour (juce::Colour (0xffff8c00));
        g.drawRoundedRectangle (card, 6.0f, isEditing ? 2.5f : 1.5f);
    }

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (11.0f));
    g.drawText (shortName, juce::Rectangle<float> (1.0f, ch - 16.0f, cw, 14.0f), juce::Justification::centredTop, true);

    const auto iconArea = getIconArea();
    if (image.isValid())
    {
        // The smaller ratio keeps the image's proportions: 200 by 100 in a 72 pixel square scales
        // by 0.36 to 72 by 36, centred.
        const auto scale = juce::jmin (iconArea.getWidth() / (float) image.getWidth(), iconArea.getHeight() / (float) image.getHeight());
        const auto drawn = juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
                               .withCentre (iconArea.getCentre());
        g.drawImage (image, drawn);
    }
    else
    {
        g.setColour (colour);
        g.fillEllipse (iconArea);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (iconArea.getHeight() * 0.5f, juce::Font::bold));
        g.drawText (icon, iconArea, juce::Justification::centred, false);
    }

    if (settingsSpotShown())
        paintSettingsSpot (g);
}

void AlgorithmButton::paintSettingsSpot (juce::Graphics& g)
{
    const juce::Rectangle<float> circle ((float) getWidth() - 25.0f, 5.0f, 20.0f, 20.0f);

    const auto fill = juce::Colour (isEditing ? 0xff3d85c6 : isSelected ? 0x66ff8c00 : 0x8cff8c00);
    auto outline = juce::Colour (isEditing ? 0xff639dd1 : 0xb2ff8c00);
    if (isSettingsHovered)
        outline = brightened (outline);

    g.setColour (fill);
    g.fillEllipse (circle);
    g.setColour (outline);
    g.drawEllipse (circle, isSettingsHovered ? 1.5f : 1.0f);

    // The order matters, as the rotation turns about the origin: the shift by 5.75, half way
    // between -1.5 and 13, first brings the pencil's middle there. The 45 degree turn then points
    // the tip to the lower left, and the last step moves it to the circle's centre.
    const auto toSpot = juce::AffineTransform::translation (0.0f, -5.75f)
                            .rotated (juce::MathConstants<float>::pi / 4.0f)
                            .translated (circle.getCentre());

    auto pencil = pencilPath();
    g.setColour (juce::Colours::white);
    g.fillPath (pencil, toSpot);

    juce::Path band;
    // Given in the pencil's own coordinates and drawn with the same transform, so the band stays
    // across the shaft.
    band.startNewSubPath (-2.5f, 1.0f);
    band.lineTo (2.5f, 1.0f);
    g.setColour (juce::Colour (0x66ffffff));
    g.strokePath (band, juce::PathStrokeType (1.0f), toSpot);
}
