// The generation tabs build the shown page's content with the window and every other page's when
// it is first shown or asked for, with the same state it would have had if built at once.

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/master/GenerationTabs.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Resolves to orvantis/config.json under the user's application data directory. The AI tab test
// reads the file's text and modification time directly, so a write is noticed whatever caused it.
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}

std::vector<PianoRoll::ChordSegment> oneChord()
{
    PianoRoll::ChordSegment segment;
    segment.root = 0;
    segment.type = "Major";
    segment.name = "C";
    segment.startTime = 0.0;
    segment.endTime = 2.0;
    return { segment };
}

/** The tabs inside a panel of the master's size, as the master panel holds them. */
struct Tabs
{
    // Opens the tabs on the page with index `remembered`. The callback counts into this object,
    // and `tabs` is declared last so that it is destroyed before the processor, roll and owner it
    // was given.
    explicit Tabs (int remembered)
    {
        // Stored before the tabs are constructed, because they choose their opening page from this
        // setting.
        setSetting ("ui", "lastGenerationTab", remembered);
        tabs = std::make_unique<GenerationTabs> (processor, roll, owner, [this] (AIPromptTab&) { ++aiTabsBuilt; });
        owner.setSize (450, 800);
        tabs->getTabs().setBounds (16, 374, 394, 410);
        tabs->sizeContents();
    }

    // Lists the names in tab order, whatever order the pages were built in, so the tests can
    // compare against a fixed list.
    juce::StringArray builtTabs() const
    {
        juce::StringArray built;
        for (int i = 0; i < GenerationTabs::numTabs; ++i)
            if (tabs->isContentBuilt (i))
                built.add (tabs->getTabs().getTabNames()[i]);
        return built;
    }

    OrvantisAudioProcessor processor;
    PianoRoll roll;
    juce::Component owner;
    int aiTabsBuilt = 0;
    std::unique_ptr<GenerationTabs> tabs;
};
} // namespace

TEST (GenerationTabsOnDemand, OnlyTheRememberedTabIsBuiltAndAnotherOnceWhenFirstShown)
{
    const juce::StringArray names { "Easy", "Pro", "AI", "ChordFit", "Band" };

    for (int remembered = 0; remembered < GenerationTabs::numTabs; ++remembered)
    {
        Tabs t (remembered);
        EXPECT_EQ (t.tabs->getTabs().getCurrentTabIndex(), remembered);
        EXPECT_EQ (t.builtTabs(), juce::StringArray (names[remembered])) << "opened on " << names[remembered];
        EXPECT_NE (t.tabs->getShownGenerateButton(), nullptr);
        EXPECT_EQ (t.aiTabsBuilt, remembered == GenerationTabs::aiTabIndex ? 1 : 0);

        // Shown one after the other, each page has its content, sized in its view, before it paints.
        for (int shown = 0; shown < GenerationTabs::numTabs; ++shown)
        {
            // No message loop runs between this switch and the checks, so the content has to be
            // built and sized within the call. With `remembered` at the AI tab that page exists
            // already, and the count after the loop must still be 1.
            t.tabs->getTabs().setCurrentTabIndex (shown);
            ASSERT_TRUE (t.tabs->isContentBuilt (shown)) << names[shown];
            auto* view = dynamic_cast<juce::Viewport*> (t.tabs->getTabs().getTabContentComponent (shown));
            ASSERT_NE (view, nullptr);
            ASSERT_NE (view->getViewedComponent(), nullptr);
            const auto* content = view->getViewedComponent();
            EXPECT_GE (content->getWidth(), view->getMaximumVisibleWidth()) << names[shown];
            EXPECT_GE (content->getHeight(), 300) << names[shown];
            EXPECT_TRUE (view->isVisible() && content->isVisible()) << names[shown];
            EXPECT_NE (t.tabs->getShownGenerateButton(), nullptr) << names[shown];
        }
        EXPECT_EQ (t.builtTabs(), names);
        EXPECT_EQ (t.aiTabsBuilt, 1) << "the AI tab is built and wired once";
    }
}

TEST (GenerationTabsOnDemand, ATabAskedForIsBuiltThenWithoutBeingShown)
{
    Tabs t (GenerationTabs::easyTabIndex);
    // Asking for the arranger builds Band and asking for the algorithm panel builds Pro. With Easy
    // from the opening that makes three, listed in tab order although Band was asked for first.
    EXPECT_NE (t.tabs->getArrangerPanel(), nullptr);
    EXPECT_NE (t.tabs->getAlgorithmPanel(), nullptr);
    EXPECT_EQ (t.builtTabs(), juce::StringArray ({ "Easy", "Pro", "Band" }));
    EXPECT_EQ (t.tabs->getTabs().getCurrentTabIndex(), GenerationTabs::easyTabIndex);
    EXPECT_EQ (t.tabs->getArrangerPanel(), t.tabs->getArrangerPanel()) << "built once";
    EXPECT_NE (t.tabs->getChordFitTab(), nullptr);
    EXPECT_NE (t.tabs->getAITab(), nullptr);
    EXPECT_EQ (t.aiTabsBuilt, 1);
}

TEST (GenerationTabsOnDemand, ATabBuiltLaterShowsTheInputTypeItWouldHaveHadIfBuiltAtOnce)
{
    struct Case
    {
        bool detectionRan;
        bool chords;
    };
    const Case cases[] = { { false, false }, { true, false }, { true, true } };

    for (const auto& c : cases)
    {
        // Opened on Pro, so that both Easy and Band are still unbuilt when the chords and the
        // detection arrive.
        Tabs t (GenerationTabs::proTabIndex);
        if (c.chords)
            t.roll.showChordSegments (oneChord());

        // The panels as they are when built with the tabs and told of every detection.
        QuickshotPanel easy (t.processor);
        // The reference panels are declared after `t`, so they are destroyed before the roll they
        // point to.
        easy.pianoRoll = &t.roll;
        ArrangerPanel band (t.processor);
        band.pianoRoll = &t.roll;
        if (c.detectionRan)
        {
            easy.updateAutoDetection();
            band.updateAutoDetection();
            // Reaches the tabs while Easy and Band do not exist yet; building them later has to
            // make up for it.
            t.tabs->updateAutoDetection();
        }

        const auto where = juce::String ("detection ") + (c.detectionRan ? "ran" : "never ran") + (c.chords ? ", chords" : ", no chords");
        ASSERT_FALSE (t.tabs->isContentBuilt (GenerationTabs::easyTabIndex));
        // Easy is built by being shown, Band further down by getArrangerPanel() asking for it, so
        // both ways of building are compared.
        t.tabs->getTabs().setCurrentTabIndex (GenerationTabs::easyTabIndex);
        EXPECT_EQ (t.tabs->getQuickshotPanel()->getInputType(), easy.getInputType()) << where;
        // Catching up with the detection must not leave the input type marked as set by hand.
        EXPECT_FALSE (t.tabs->getQuickshotPanel()->isInputTypeManual()) << where;
        EXPECT_EQ (t.tabs->getQuickshotPanel()->getInputChips().getSelectedText(), easy.getInputChips().getSelectedText()) << where;
        EXPECT_EQ (t.tabs->getArrangerPanel()->getInputType(), band.getInputType()) << where;
        EXPECT_EQ (t.tabs->getArrangerPanel()->getInputTypeChips().getSelectedIndex(), band.getInputTypeChips().getSelectedIndex())
            << where;
    }
}

TEST (GenerationTabsOnDemand, BuildingTheAITabSavesNothingAndItsSliderShowsAndStoresTheBoldness)
{
    setSetting ("ui", "ai2Boldness", 73);
    // Saved now so that the file exists with the 73 in it before its text and time are recorded.
    ASSERT_TRUE (SettingsManager::getInstance()->save());
    const auto before = settingsFile().loadFileAsString();
    // Backdated to 1 January 2001 (months count from 0), so that even a rewrite with identical
    // text shows as a newer time.
    ASSERT_TRUE (settingsFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    {
        Tabs t (GenerationTabs::aiTabIndex);
        // Lets work posted during the build run first, so that a delayed save would show too. The
        // Tabs constructor stores lastGenerationTab after the backdating, so that change must stay
        // out of the file as well.
        ASSERT_TRUE (runPendingMessages());
        EXPECT_EQ (settingsFile().getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0)) << "building the AI tab wrote the file";
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        EXPECT_EQ ((int) t.tabs->getAITab()->getBoldnessSlider().getValue(), 73);
        EXPECT_FLOAT_EQ (t.tabs->getAITab()->getBoldness(), 73.0f);

        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // setting can be read straight after.
        t.tabs->getAITab()->getBoldnessSlider().setValue (20, juce::sendNotificationSync);
        EXPECT_EQ ((int) savedSetting ("ui", "ai2Boldness"), 20);
    }

    // With nothing stored the tab shows the middle and still writes nothing.
    setSetting ("ui", "ai2Boldness", juce::var());
    ASSERT_TRUE (SettingsManager::getInstance()->save());
    // Backdated only after the save above, which would otherwise replace the time itself.
    ASSERT_TRUE (settingsFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    Tabs t (GenerationTabs::aiTabIndex);
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ ((int) t.tabs->getAITab()->getBoldnessSlider().getValue(), 50);
    EXPECT_EQ (settingsFile().getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));
}
