#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The square card of one algorithm: an icon (an image, or a coloured circle with one or two
    letters) over a short name. A press toggles the selection, except on the small round settings
    spot in the top-right corner of a selected or hovered card, which asks the owner to show the
    algorithm's parameters. A disabled card ignores presses. */
class AlgorithmButton : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    AlgorithmButton (const juce::String& id, const juce::String& shortName, const juce::String& fullName,
                     const juce::String& description, const juce::String& icon, juce::Colour colour);
    ~AlgorithmButton() override;

    std::function<void (bool)> onToggle;
    std::function<void()> onSettingsClicked;

    juce::String id;
    juce::String shortName;
    juce::String fullName;     ///< shown by the owner, not by the card
    juce::String description;  ///< shown by the owner, not by the card
    juce::String icon;
    juce::Colour colour;
    juce::Image image;         ///< replaces the circle and letters when valid
    bool isSelected = false;
    bool isEditing = false;
    bool isHovered = false;
    bool isSettingsHovered = false;
    bool showSettingsButton = true;

    /** Changes the selection and reports it; setting the current value does nothing. */
    void setSelected (bool shouldBeSelected);
    /** Marks the card whose parameters the owner shows; no callback. */
    void setEditing (bool shouldBeEditing);

    /** The settings spot: 22 x 22 pixels, 4 pixels in from the top and right edges. */
    juce::Rectangle<int> getSettingsHotSpot() const;
    /** The square the icon is drawn in. */
    juce::Rectangle<float> getIconArea() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool settingsSpotShown() const noexcept { return (isSelected || isHovered) && showSettingsButton; }
    void paintSettingsSpot (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgorithmButton)
};
