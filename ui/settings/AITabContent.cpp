/*
 * Builds the AI page and writes each change to the settings manager, saving at once. One step
 * index ties together a row of the cleaningSteps table, its label, its toggle and its place in the
 * layout. The constructor fills the toggles from the stored flags but leaves the provider box
 * empty, so the box has no entries until loadProvidersFromConfig is called.
 */
#include "ui/settings/AITabContent.h"

#include "settings/SettingsManager.h"

namespace
{
struct CleaningStep
{
    const char* label;
    const char* tooltip;
    // A pointer to member, so the constructor can read a step's flag and cleaningStepChanged can
    // write it without a branch per step.
    bool PostProcessToggles::*flag;
};

// The order here is the order on screen: indices 0 to 2 fill the left column and 3 to 5 the right.
// A missing row would still compile, but leave a null label and a null flag pointer at the end.
const std::array<CleaningStep, AITabContent::numCleaningSteps> cleaningSteps { {
    { "Quantize (Grid Snap)", "Snap notes to rhythmic grid", &PostProcessToggles::quantize },
    { "Pitch Range (Keep in Register)", "Clamp pitches to sensible range", &PostProcessToggles::clampPitch },
    { "Key Enforcement (Enforce Key)", "Snap out-of-key notes to nearest scale tone", &PostProcessToggles::enforceKey },
    { "Polyphony Limit (Max Voices)", "Limit maximum simultaneous notes", &PostProcessToggles::limitPolyphony },
    { "Duration Clamp (Min/Max)", "Ensure note durations are within reasonable limits", &PostProcessToggles::clampDuration },
    { "Trim to Length", "Trim output to match input length", &PostProcessToggles::trimToLength },
} };
} // namespace

AITabContent::AITabContent()
{
    providerLabel.setText ("LLM Provider", juce::dontSendNotification);
    providerLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    addAndMakeVisible (providerLabel);

    providerBox.setTooltip ("Select AI model provider for generation");
    addAndMakeVisible (providerBox);

    configureButton.setTooltip ("Configure AI providers and API keys");
    configureButton.setLookAndFeel (&buttonLook);
    configureButton.onClick = [this]
    {
        // Calling an empty std::function throws, and the owner may leave this one unset.
        if (onConfigureProviders)
            onConfigureProviders();
    };
    addAndMakeVisible (configureButton);

    headerLabel.setText ("Post Processing of LLM Output", juce::dontSendNotification);
    headerLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    headerLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    headerLabel.setTooltip ("Post-processing corrects common LLM output issues");
    addAndMakeVisible (headerLabel);

    const auto stored = SettingsManager::getInstance()->getPostProcessToggles();
    for (int i = 0; i < numCleaningSteps; ++i)
    {
        const auto& step = cleaningSteps[(size_t) i];
        auto& label = cleaningLabels[(size_t) i];
        label.setText (step.label, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
        label.setTooltip (step.tooltip);
        addAndMakeVisible (label);

        auto& toggle = cleaningToggles[(size_t) i];
        // Set before onToggle is attached, so showing the stored state cannot trigger a save.
        toggle.isOn = stored.*step.flag;
        toggle.setTooltip (step.tooltip);
        toggle.onToggle = [this, i] (bool on) { cleaningStepChanged (i, on); };
        addAndMakeVisible (toggle);
    }
}

AITabContent::~AITabContent()
{
    configureButton.setLookAndFeel (nullptr);
}

void AITabContent::loadProvidersFromConfig()
{
    // Detached while the list is rebuilt, so that clearing and selecting by code is not taken for
    // a user's choice and saved as the new default. It is attached again as the last step.
    providerBox.onChange = nullptr;
    providerBox.clear (juce::dontSendNotification);
    providerIdsByItem.clear();

    auto* settings = SettingsManager::getInstance();
    const auto providers = settings->getProviderSummaries();
    const auto defaultId = settings->getDefaultProviderId();
    // Stays 0 when no entry has the default id. ComboBox reserves id 0 for "nothing selected",
    // which is why the items below are numbered from 1.
    int itemToSelect = 0;

    for (int i = 0; i < providers.size(); ++i)
    {
        const auto item = i + 1;
        providerBox.addItem (providers[i].name, item);
        providerIdsByItem[item] = providers[i].id;
        if (providers[i].id == defaultId)
            itemToSelect = item;
    }

    if (itemToSelect > 0)
    {
        providerBox.setSelectedId (itemToSelect, juce::dontSendNotification);
        selectedProviderId = defaultId;
    }

    providerBox.onChange = [this] { providerChosen(); };
}

void AITabContent::providerChosen()
{
    // With nothing selected the id is 0, which is never a key of the map, so the stored default
    // stays as it is.
    const auto found = providerIdsByItem.find (providerBox.getSelectedId());
    if (found == providerIdsByItem.end())
        return;

    selectedProviderId = found->second;
    auto* settings = SettingsManager::getInstance();
    settings->setDefaultProviderId (selectedProviderId);
    settings->save();
}

void AITabContent::cleaningStepChanged (int step, bool on)
{
    auto* settings = SettingsManager::getInstance();
    // The whole set is read afresh and only one flag changed, so the other five keep their
    // currently stored values.
    auto toggles = settings->getPostProcessToggles();
    toggles.*cleaningSteps[(size_t) step].flag = on;
    settings->setPostProcessToggles (toggles);
    settings->save();
}

void AITabContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

void AITabContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    const auto width = area.getWidth();

    auto top = area.removeFromTop (30);
    providerLabel.setBounds (top.removeFromLeft (100));
    configureButton.setBounds (top.removeFromRight (90));
    top.removeFromRight (8);
    providerBox.setBounds (top);

    area.removeFromTop (16);
    headerLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);

    // For a page 433 wide the area is 401, the left column (401 - 8) / 2 = 196 and the right one
    // 197: the right column takes the odd pixel, so it ends flush with the area.
    const auto leftWidth = (width - 8) / 2;
    const auto rightX = area.getX() + leftWidth + 8;
    const auto columnWidth = [&] (int column) { return column == 0 ? leftWidth : area.getRight() - rightX; };

    for (int i = 0; i < numCleaningSteps; ++i)
    {
        // Step 4, for example, lands in column 1, row 1, which starts 28 pixels below the first
        // row.
        const auto column = i / 3;
        const auto row = i % 3;
        const juce::Rectangle<int> cell (column == 0 ? area.getX() : rightX, area.getY() + row * (24 + 4), columnWidth (column), 24);

        auto& toggle = cleaningToggles[(size_t) i];
        toggle.setBounds (cell.getRight() - 40, cell.getY() + 2, 40, 20);
        // The label ends 4 pixels before the toggle, so a 196 pixel cell leaves it 152; the
        // maximum with 0 prevents a negative width on a very narrow page.
        cleaningLabels[(size_t) i].setBounds (cell.getX(), cell.getY(), std::max (0, toggle.getX() - 4 - cell.getX()), 24);
    }
}
