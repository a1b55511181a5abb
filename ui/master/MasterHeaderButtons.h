#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The master panel's buttons in its top right corner: "?" (the workflow map), the gear (the
    settings window) and "Test" (the test phrase menu, shown only with the test controls on).

    The buttons are children of the panel that owns this object, which lays them out and wires
    their clicks. Message thread only. */
class MasterHeaderButtons
{
public:
    MasterHeaderButtons() = default;

    /** Adds the buttons to `parent` with their tooltips, the gear's three images and the "?" size. */
    void addTo (juce::Component& parent);

    juce::TextButton& getHelpButton() noexcept { return helpButton; }
    juce::DrawableButton& getSettingsButton() noexcept { return settingsButton; }
    juce::TextButton& getTestMidiButton() noexcept { return testMidiButton; }

private:
    juce::TextButton helpButton { "?" };
    juce::DrawableButton settingsButton { "Settings", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton testMidiButton { "Test" };

    JUCE_DECLARE_NON_COPYABLE (MasterHeaderButtons)
};
