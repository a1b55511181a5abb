/*
 * Builds five tabs whose viewports exist from the start while their pages are made on demand. A
 * page comes into being through buildContent, called for the remembered tab in the constructor, by
 * a getter, or when its viewport becomes visible. The same call wires the page to the input roll,
 * catches up on chord detection, sizes it and watches its Generate button. The arrays and switches
 * here are all indexed by TabIndex, so their order must stay the same.
 */
#include "ui/master/GenerationTabs.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/quick/QuickshotPanel.h"

#include <BinaryData.h>

namespace
{
OVLogger& logger()
{
    return *OVLogger::getInstance();
}

// The image cache keys on the data's address, so asking again for the same icon can share the
// decoded image.
juce::Image iconFrom (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

GenerationTabs::GenerationTabs (OrvantisAudioProcessor& processorToUse, PianoRoll& inputRoll, juce::Component& owner,
                                std::function<void (AIPromptTab&)> aiTabBuilt)
    : processor (processorToUse),
      input (inputRoll),
      onAITabBuilt (std::move (aiTabBuilt))
{
    tabs.setTabBarDepth (30);
    tabs.getTabbedButtonBar().setMinimumTabScaleFactor (0.5);

    // The first tab added is shown at once, so the remembered page has its content by then.
    const int remembered = readRememberedTab();
    // If the AI tab is the remembered one, onAITabBuilt runs inside this constructor, before the
    // creator holds a pointer to this object.
    buildContent (remembered);
    addTabsWithIcons();
    tabs.setCurrentTabIndex (remembered);

    // Listening starts only after the tabs are added. Adding the first tab shows the Easy
    // viewport, and with the listener already in place that would build the Easy page even when
    // another tab is remembered.
    for (auto* viewport : { &easyViewport, &proViewport, &aiViewport, &chordFitViewport, &bandViewport })
        viewport->addComponentListener (this);
    owner.addAndMakeVisible (tabs);
}

GenerationTabs::~GenerationTabs()
{
    // The pages leave the tabs below: nobody is told about buttons that are going away.
    onShownGenerateButtonMoved = nullptr;
    for (auto& watcher : generateButtonWatchers)
        watcher.reset();
    for (auto* viewport : { &easyViewport, &proViewport, &aiViewport, &chordFitViewport, &bandViewport })
        viewport->removeComponentListener (this);
    // The viewports are members declared after the tabs and so are destroyed before them; clearing
    // the tabs here drops them while they still exist.
    tabs.clearTabs();
}

bool GenerationTabs::isContentBuilt (int index) const noexcept
{
    switch (index)
    {
    case easyTabIndex:
        return quickshotPanel != nullptr;
    case proTabIndex:
        return algorithmPanel != nullptr;
    case aiTabIndex:
        return aiTabContent != nullptr;
    case chordFitTabIndex:
        return chordFitTab != nullptr;
    case bandTabIndex:
        return arrangerPanel != nullptr;
    default:
        return false;
    }
}

void GenerationTabs::buildContent (int index)
{
    // A page is built once and kept, so pointers from the getters stay valid for this object's
    // lifetime.
    if (isContentBuilt (index))
        return;

    switch (index)
    {
    case easyTabIndex:
        quickshotPanel = std::make_unique<QuickshotPanel> (processor);
        quickshotPanel->pianoRoll = &input;
        easyViewport.setViewedComponent (quickshotPanel.get(), false);
        // Detection may have run before this page existed; the flag lets it catch up instead of
        // waiting for the next change of the input.
        if (autoDetectionRan)
            quickshotPanel->updateAutoDetection();
        break;
    case proTabIndex:
        algorithmPanel = std::make_unique<AlgorithmPanel> (processor);
        algorithmPanel->setInputPianoRoll (&input);
        proViewport.setViewedComponent (algorithmPanel.get(), false);
        break;
    case aiTabIndex:
        aiTabContent = new AIPromptTab();
        // Passing true hands the page to the viewport, which deletes it; the other four pages pass
        // false because a unique_ptr owns them.
        aiViewport.setViewedComponent (aiTabContent, true);
        logger().logDebug ("LeftPanel: AI 2 tab initialized");
        if (onAITabBuilt)
            onAITabBuilt (*aiTabContent);
        break;
    case chordFitTabIndex:
        chordFitTab = std::make_unique<ChordFitTab> (processor);
        chordFitTab->pianoRoll = &input;
        chordFitViewport.setViewedComponent (chordFitTab.get(), false);
        logger().logDebug ("LeftPanel: ChordFit tab initialized");
        break;
    case bandTabIndex:
        arrangerPanel = std::make_unique<ArrangerPanel> (processor);
        arrangerPanel->pianoRoll = &input;
        bandViewport.setViewedComponent (arrangerPanel.get(), false);
        logger().logDebug ("LeftPanel: Band tab initialized");
        if (autoDetectionRan)
            arrangerPanel->updateAutoDetection();
        break;
    default:
        return;
    }

    // Built with the tabs, the page is sized at the panel's first layout like the others.
    if (! tabs.getBounds().isEmpty())
        sizeContent (index);
    watchGenerateButton (index);
}

void GenerationTabs::watchGenerateButton (int index)
{
    // A page without a Generate button simply gets no watcher.
    if (auto* button = getGenerateButton (index))
        generateButtonWatchers[(size_t) index] =
            std::make_unique<ComponentPlaceWatcher> (*button, [this] { shownGenerateButtonMayHaveMoved(); });
    // Told once by hand, because a button that has just come into being has not moved and the
    // watcher would report nothing yet.
    shownGenerateButtonMayHaveMoved();
}

void GenerationTabs::shownGenerateButtonMayHaveMoved()
{
    if (onShownGenerateButtonMoved)
        onShownGenerateButtonMoved();
}

QuickshotPanel* GenerationTabs::getQuickshotPanel()
{
    buildContent (easyTabIndex);
    return quickshotPanel.get();
}

AlgorithmPanel* GenerationTabs::getAlgorithmPanel()
{
    buildContent (proTabIndex);
    return algorithmPanel.get();
}

ChordFitTab* GenerationTabs::getChordFitTab()
{
    buildContent (chordFitTabIndex);
    return chordFitTab.get();
}

ArrangerPanel* GenerationTabs::getArrangerPanel()
{
    buildContent (bandTabIndex);
    return arrangerPanel.get();
}

AIPromptTab* GenerationTabs::getAITab()
{
    buildContent (aiTabIndex);
    return aiTabContent;
}

void GenerationTabs::componentVisibilityChanged (juce::Component& component)
{
    // Hiding a page needs no work, since built content is kept.
    if (! component.isVisible())
        return;

    for (int i = 0; i < numTabs; ++i)
    {
        if (tabs.getTabContentComponent (i) != &component || isContentBuilt (i))
            continue;

        buildContent (i);
        // The page's look was sent to it just before it was shown, while it was still empty.
        component.sendLookAndFeelChange();
    }
}

void GenerationTabs::addTabsWithIcons()
{
    struct TabEntry
    {
        const char* name;
        juce::Viewport& viewport;
        const char* icon;
        int iconSize;
    };
    // The entries must follow the order of TabIndex, because the position at which a tab is added
    // becomes its index.
    const TabEntry entries[] = {
        { "Easy", easyViewport, BinaryData::icon_tab_easy_png, BinaryData::icon_tab_easy_pngSize },
        { "Pro", proViewport, BinaryData::icon_tab_pro_png, BinaryData::icon_tab_pro_pngSize },
        { "AI", aiViewport, BinaryData::icon_tab_ai_png, BinaryData::icon_tab_ai_pngSize },
        { "ChordFit", chordFitViewport, BinaryData::icon_tab_chordfit_png, BinaryData::icon_tab_chordfit_pngSize },
        { "Band", bandViewport, BinaryData::icon_band_png, BinaryData::icon_band_pngSize },
    };

    for (const auto& entry : entries)
    {
        // Only the vertical bar is allowed, and the two last arguments forbid scrolling in a
        // direction whose bar is off.
        entry.viewport.setScrollBarsShown (true, false, false, false);
        // The false keeps the tab container from deleting the viewports, which are members of this
        // object.
        tabs.addTab (entry.name, juce::Colour (0xff242424), &entry.viewport, false);
    }

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
        {
            auto* icon = new juce::ImageComponent();
            icon->setImage (iconFrom (entries[i].icon, entries[i].iconSize), juce::RectanglePlacement::centred);
            icon->setSize (18, 18);
            // Clicks pass through the icon to the tab button beneath, so pressing the picture also
            // selects the tab.
            icon->setInterceptsMouseClicks (false, false);
            // The button takes ownership of the icon, which is why it is created with a plain new.
            button->setExtraComponent (icon, juce::TabBarButton::beforeText);
            button->resized();
        }
    }
}

int GenerationTabs::readRememberedTab()
{
    auto& settings = *SettingsManager::getInstance();
    // The lock is held while the configuration is read, so another thread that takes it cannot
    // change the data halfway.
    const juce::ScopedLock lock (settings.getLock());
    const auto ui = settings.getConfigData().getProperty ("ui", {});
    const auto stored = ui.getProperty ("lastGenerationTab", 0);
    // Only numbers count: text, a bool or a missing value gives 0, and a double is cut to its
    // whole part, so 2.0 reads as 2. The range test then turns 5 or -1 into 0.
    const int index = stored.isInt() || stored.isInt64() || stored.isDouble() ? (int) stored : 0;
    return index >= 0 && index < numTabs ? index : 0;
}

void GenerationTabs::rememberShownTab()
{
    // The index is -1 when no tab is current, and that must not overwrite the remembered one.
    const int index = tabs.getCurrentTabIndex();
    if (index < 0 || index >= numTabs)
        return;

    auto& settings = *SettingsManager::getInstance();
    settings.setLastGenerationTab (index);
    settings.save();
}

void GenerationTabs::updateAutoDetection()
{
    // Set even if neither page exists yet; buildContent reads it later.
    autoDetectionRan = true;
    if (quickshotPanel != nullptr)
        quickshotPanel->updateAutoDetection();
    if (arrangerPanel != nullptr)
        arrangerPanel->updateAutoDetection();
}

void GenerationTabs::sizeContents()
{
    for (int i = 0; i < numTabs; ++i)
        sizeContent (i);
}

void GenerationTabs::sizeContent (int index)
{
    struct Content
    {
        juce::Viewport& viewport;
        juce::Component* component;
        int minimumHeight;
        bool fixed;
    };
    // Minimum height per page, and whether that height is fixed. In a viewport 250 high the Easy
    // page stays 300 and scrolls; in one 500 high it grows to 500. The Pro page is 402 in both.
    const Content contents[] = {
        { easyViewport, quickshotPanel.get(), 300, false }, { proViewport, algorithmPanel.get(), 402, true },
        { aiViewport, aiTabContent, 350, false },           { chordFitViewport, chordFitTab.get(), 340, false },
        { bandViewport, arrangerPanel.get(), 380, false },
    };

    if (index < 0 || index >= numTabs || contents[index].component == nullptr)
        return;

    const auto& c = contents[index];
    const int height = c.fixed ? c.minimumHeight : juce::jmax (c.viewport.getHeight(), c.minimumHeight);
    // The maximum visible width leaves room for the vertical scroll bar, so the page is not cut
    // off beneath it.
    c.component->setSize (c.viewport.getMaximumVisibleWidth(), height);

    // Every pass lays the AI page out, also at an unchanged size: its test buttons follow
    // "showTestControls" as it is now.
    if (index == aiTabIndex)
        aiTabContent->resized();
}

juce::Component* GenerationTabs::getShownGenerateButton()
{
    // Looks only at what is built, and gives nullptr for a page that is not or when no tab is
    // current.
    return getGenerateButton (tabs.getCurrentTabIndex());
}

juce::Component* GenerationTabs::getGenerateButton (int index)
{
    switch (index)
    {
    case easyTabIndex:
        return quickshotPanel != nullptr ? quickshotPanel->getGenerateButton() : nullptr;
    case proTabIndex:
        return algorithmPanel != nullptr ? algorithmPanel->getGenerateButton() : nullptr;
    case aiTabIndex:
        return aiTabContent != nullptr ? &aiTabContent->getGenerateButton() : nullptr;
    case chordFitTabIndex:
        return chordFitTab != nullptr ? chordFitTab->getGenerateButton() : nullptr;
    case bandTabIndex:
        return arrangerPanel != nullptr ? arrangerPanel->getGenerateButton() : nullptr;
    default:
        return nullptr;
    }
}
