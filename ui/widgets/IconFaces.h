#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A drawn icon on a DrawableButton with no face of its own: the drawing at 0.6 opacity, 0.8
    under the mouse and full while pressed. */
class IconFaces
{
public:
    IconFaces() = delete;

    /** Draws the icon at an opacity. */
    using Drawing = std::function<std::unique_ptr<juce::Drawable> (float alpha)>;

    /** Gives `button` the three faces of `draw` on a transparent background. */
    static void apply (juce::DrawableButton& button, const Drawing& draw);

    /** `path` stroked light grey, `thickness` wide, at `alpha`, not filled. */
    static std::unique_ptr<juce::Drawable> stroked (const juce::Path& path, float thickness, float alpha);

    /** The clear buttons' small diagonal cross, in a 16-pixel square. */
    static std::unique_ptr<juce::Drawable> cross (float alpha);
};
