#pragma once

#include "ui/settings/AITabContent.h"
#include "ui/settings/DrumsTabContent.h"
#include "ui/settings/GeneralTabContent.h"
#include "ui/settings/SettingsTabs.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SettingsWindow;

/** What the settings window shows: the tab strip with the General, Drums, AI and About pages,
    all owned here, under the window's own theme instance. Escape closes the window. */
class SettingsContent : public juce::Component
{
public:
    /** `window` opens the provider window for the AI page's "Configure"; null for a content
        shown on its own. */
    explicit SettingsContent (SettingsWindow* window);
    ~SettingsContent() override;

    /** The About page. */
    static std::unique_ptr<juce::Component> makeAboutPage();

    static constexpr int tabDepth = 80;

    SettingsTabs& getTabs() noexcept { return tabs; }
    GeneralTabContent& getGeneralPage() noexcept { return *generalPage; }
    DrumsTabContent& getDrumsPage() noexcept { return *drumsPage; }
    AITabContent& getAIPage() noexcept { return *aiPage; }
    juce::Component& getAboutPage() noexcept { return *aboutPage; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    OrvantisLookAndFeel theme;
    SettingsTabs tabs;
    std::unique_ptr<AITabContent> aiPage;
    std::unique_ptr<GeneralTabContent> generalPage;
    std::unique_ptr<DrumsTabContent> drumsPage;
    std::unique_ptr<juce::Component> aboutPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsContent)
};
