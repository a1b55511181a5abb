/*
 * Checks two small drawing helpers of the master panel on their own, without a processor or an
 * editor. The look-and-feel is compared with the framework's plain one, so that only the alignment
 * of a slider's value differs. The arrow is rendered to an image and sampled pixel by pixel, both
 * inside its shape and just outside it.
 */
#include "ui/UiTestSupport.h"
#include "ui/master/ArrowIndicator.h"
#include "ui/master/SliderTextLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The slider keeps its text box as a child label. Returns the first label found, or null when the
// slider has none.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

bool isArrowGrey (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y) == juce::Colour (ArrowIndicator::arrowColour);
}
} // namespace

TEST (SliderTextLookAndFeel, RightAlignsTheValueAndKeepsItWhenTheTextBoxIsRebuilt)
{
    SliderTextLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setSize (200, 20);
    slider.setLookAndFeel (&look);

    auto* label = textBoxOf (slider);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centredRight);

    // The rest is the framework's own text box.
    juce::LookAndFeel_V4 plain;
    juce::Slider reference (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    reference.setLookAndFeel (&plain);
    auto* plainLabel = textBoxOf (reference);
    ASSERT_NE (plainLabel, nullptr);
    EXPECT_EQ (plainLabel->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), plainLabel->findColour (juce::Label::textColourId));
    EXPECT_EQ (label->getFont().getHeight(), plainLabel->getFont().getHeight());

    // A new style makes the slider build a new text box and delete the old one, so label must not
    // be used after this line and the box is looked up again.
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 70, 18);
    auto* rebuilt = textBoxOf (slider);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getJustificationType(), juce::Justification::centredRight);

    slider.setLookAndFeel (nullptr);
    reference.setLookAndFeel (nullptr);
}

TEST (ArrowIndicator, DrawsAGreyStemAndHeadAroundItsCentre)
{
    ArrowIndicator arrow;
    arrow.setSize (40, 24);
    EXPECT_FALSE (arrow.isOpaque());
    const auto image = render (arrow);

    // Stem from (19, 4) to (21, 12), head from (14, 12) and (26, 12) down to (20, 20).
    for (int y = 4; y < 12; ++y)
    {
        EXPECT_TRUE (isArrowGrey (image, 19, y)) << y;
        EXPECT_TRUE (isArrowGrey (image, 20, y)) << y;
    }
    EXPECT_TRUE (isArrowGrey (image, 20, 14));
    EXPECT_TRUE (isArrowGrey (image, 20, 18));
    EXPECT_TRUE (isArrowGrey (image, 16, 12));
    EXPECT_TRUE (isArrowGrey (image, 24, 12));

    // Each point lies just past one side of the shape or in a far corner. An alpha of 0 shows that
    // the component paints no ground of its own, in keeping with its not being opaque.
    for (const auto& outside : { juce::Point<int> (18, 4), juce::Point<int> (22, 8), juce::Point<int> (19, 2), juce::Point<int> (13, 13),
                                 juce::Point<int> (20, 21), juce::Point<int> (2, 2) })
        EXPECT_EQ (image.getPixelAt (outside.x, outside.y).getAlpha(), 0) << outside.toString();
}
