#pragma once

#include "core/engines/Generation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvantis::test
{
/** A mouse event at `position` (in `component`'s coordinates), as the framework would send it. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Presses and releases the mouse at `position`, with the release at `releaseAt` when given. */
void clickAt (juce::Component& component, juce::Point<int> position);

/** The component drawn into an ARGB image of its own size, as the screen would show it. */
juce::Image render (juce::Component& component);

/** Writes the image as a PNG at `file`, replacing what was there; a failed write fails the test. */
void writePng (const juce::Image& image, const juce::File& file);

/** An image drawn by `paint` on a transparent `width` x `height` ARGB image. */
juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** A glyph as a component drew it: its character, its ink, the baseline it sits on and its
    colour, in the component's coordinates. */
struct DrawnGlyph
{
    juce::juce_wchar character;
    juce::Rectangle<float> ink;
    float baseline;
    juce::Colour colour;
};

/** Every glyph `component` (with its children) draws when it paints, in the order drawn. */
std::vector<DrawnGlyph> glyphsDrawnBy (juce::Component& component);

/** The pixel as 0xAARRGGBB. */
juce::uint32 argbAt (const juce::Image& image, int x, int y);

/** A small generation with one note, named `name`. */
Generation makeTestGeneration (const juce::String& name, const juce::String& transformationType = "Test",
                               const juce::String& algorithmName = "shrinkexpand");

/** Writes a value into the in-memory settings under "ui" (or the top level with an empty group). */
void setSetting (const juce::String& group, const juce::String& key, const juce::var& value);

/** A value of the settings file on disk, read back as JSON; void when missing. */
juce::var savedSetting (const juce::String& group, const juce::String& key);
} // namespace orvantis::test
