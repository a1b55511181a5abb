#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The star button of the favourites filter; gold while the filter is on. */
class FilterFavoritesButton : public juce::TextButton
{
public:
    FilterFavoritesButton();
    ~FilterFavoritesButton() override;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterFavoritesButton)
};
