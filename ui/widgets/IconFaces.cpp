/*
 * Builds stroked vector icons and gives a button three opacities of the same drawing, one per
 * mouse state.
 */
#include "ui/widgets/IconFaces.h"

void IconFaces::apply (juce::DrawableButton& button, const Drawing& draw)
{
    const auto normal = draw (0.6f), over = draw (0.8f), down = draw (1.0f);
    // The button keeps its own copies of the drawables, so these three may be destroyed on return.
    button.setImages (normal.get(), over.get(), down.get());
    // Both the off and the on background are cleared, so a toggled button shows no fill either.
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

std::unique_ptr<juce::Drawable> IconFaces::stroked (const juce::Path& path, float thickness, float alpha)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    // A DrawablePath fills with black by default, which would blot out an open shape like the
    // cross.
    drawable->setFill (juce::Colours::transparentBlack);
    drawable->setStrokeFill (juce::Colours::lightgrey.withAlpha (alpha));
    drawable->setStrokeThickness (thickness);
    return drawable;
}

std::unique_ptr<juce::Drawable> IconFaces::cross (float alpha)
{
    juce::Path cross;
    cross.startNewSubPath (5.0f, 5.0f);
    cross.lineTo (11.0f, 11.0f);
    cross.startNewSubPath (11.0f, 5.0f);
    cross.lineTo (5.0f, 11.0f);
    return stroked (cross, 1.2f, alpha);
}
