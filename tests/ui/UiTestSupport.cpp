/*
 * Gives UI tests their basic tools: synthetic mouse clicks, rendering to images, a record of the
 * drawn text, and access to settings. Clicks and painting call the component directly, so no
 * window has to be on screen. Settings have two sides: setSetting changes the tree in memory,
 * while savedSetting parses the file on disk and so sees a change after it has been saved.
 */
#include "UiTestSupport.h"

#include "helpers/MidiFixtures.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
{
    const auto point = position.toFloat();
    // Position and press position are the same point, with one click and no drag, so handlers see
    // a mouse that has not moved.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point, modifiers, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
                             juce::Time::getCurrentTime(), point, juce::Time::getCurrentTime(), 1, false);
}

// The handlers are called without hit testing: a child under the position gets nothing, and a
// hidden component is still clicked. The component must survive its own mouseDown, since mouseUp
// follows on the same reference.
void clickAt (juce::Component& component, juce::Point<int> position)
{
    component.mouseDown (mouseAt (component, position));
    component.mouseUp (mouseAt (component, position, {}));
}

juce::Image render (juce::Component& component)
{
    // Clipped to the component at scale 1, so image pixels match component coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // juce::FileOutputStream appends to an existing file, so an old picture has to go first or the
    // new data would land behind it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // Cleared to transparent, so whatever `paint` leaves untouched has alpha 0.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

namespace
{
/** A software renderer that notes every glyph it draws, in the image's pixels. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& position) override
    {
        const auto& font = getFont();
        // Joins the glyph's own placement with the current drawing transform, which includes the
        // offsets of nested components.
        const auto toImage = stack->transform.getTransformWith (position);
        juce::Path outline;
        if (font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline) && ! outline.isEmpty())
        {
            // Typeface outlines are stored for a font height of 1. A height of 20 with a
            // horizontal scale of 0.5 stretches them by 10 across and 20 down before they are
            // placed. Glyphs without an outline, such as spaces, are not recorded.
            const auto glyphToImage =
                juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight()).followedBy (toImage);
            glyphs.push_back ({ (juce::juce_wchar) glyphNumber, outline.getBoundsTransformed (glyphToImage), toImage.getTranslationY(),
                                stack->fillType.colour });
        }
        // The base class still draws the glyph, so recording does not change the picture.
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, position);
    }

    std::vector<DrawnGlyph> glyphs;
};
} // namespace

std::vector<DrawnGlyph> glyphsDrawnBy (juce::Component& component)
{
    // At least one pixel each way, so that a component without a size still gets a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    GlyphRecorder recorder (image);
    {
        // The Graphics refers to the recorder, so its scope ends before the glyphs are taken out.
        juce::Graphics g (recorder);
        component.paintEntireComponent (g, true);
    }
    // A member is not moved on return by itself; the explicit move spares a copy of the list.
    return std::move (recorder.glyphs);
}

juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    // A position outside the image reads as transparent black, so a wrong coordinate gives 0 and
    // no error.
    return image.getPixelAt (x, y).getARGB();
}

Generation makeTestGeneration (const juce::String& name, const juce::String& transformationType, const juce::String& algorithmName)
{
    Generation generation;
    // A fresh id keeps two generations with the same name apart.
    generation.id = Generation::makeId();
    generation.filename = name + ".mid";
    generation.midi = makeBuffer ({ { 60, 0.0, 1.0 } });
    generation.transformationType = transformationType;
    generation.algorithmName = algorithmName;
    generation.loopEndTime = 2.0;
    return generation;
}

void setSetting (const juce::String& group, const juce::String& key, const juce::var& value)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto& root = settings->getConfigData();
    // An empty group name addresses the top level of the settings, the same convention as in
    // savedSetting.
    auto* target = group.isEmpty() ? root.getDynamicObject() : SettingsTree::getOrAddObject (root, juce::Identifier (group));
    if (target != nullptr)
        target->setProperty (juce::Identifier (key), value);
}

juce::var savedSetting (const juce::String& group, const juce::String& key)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
    const auto root = juce::JSON::parse (file.loadFileAsString());
    const auto* value = group.isEmpty() ? SettingsTree::find (root, { key }) : SettingsTree::find (root, { group, key });
    // A void result means the value was not found in the file.
    return value != nullptr ? *value : juce::var();
}
} // namespace orvantis::test
