#pragma once

#include "settings/PostProcessToggles.h"
#include "ui/settings/SettingsToggle.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>

/** The settings window's AI page: which provider entry the AI tab uses by default, the button
    that opens the provider window, and the six cleaning steps of a model's answer. Every change
    is saved at once. */
class AITabContent : public juce::Component
{
public:
    AITabContent();
    ~AITabContent() override;

    /** Called by "Configure"; may be empty. */
    std::function<void()> onConfigureProviders;

    /** Fills the provider box from the stored entries (ids and names only) and selects the
        default entry when one matches; called again whenever the provider window closes. */
    void loadProvidersFromConfig();

    const juce::String& getSelectedProviderId() const noexcept { return selectedProviderId; }

    static constexpr int numCleaningSteps = 6;

    juce::ComboBox& getProviderBox() noexcept { return providerBox; }
    juce::TextButton& getConfigureButton() noexcept { return configureButton; }
    SettingsToggle& getCleaningToggle (int step) noexcept { return cleaningToggles[(size_t) step]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void providerChosen();
    void cleaningStepChanged (int step, bool on);

    OrvantisLookAndFeel buttonLook;
    juce::Label providerLabel, headerLabel;
    juce::ComboBox providerBox;
    juce::TextButton configureButton { "Configure" };
    std::array<juce::Label, numCleaningSteps> cleaningLabels;
    std::array<SettingsToggle, numCleaningSteps> cleaningToggles;

    std::map<int, juce::String> providerIdsByItem;
    juce::String selectedProviderId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AITabContent)
};
