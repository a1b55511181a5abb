/*
 * Opens the plug-in window in a known state, brings it into the state a test needs and draws it to
 * an image. The window state in the settings is read before anything else is built and written
 * back last, which keeps windows in one test process independent. Steps whose results arrive
 * through messages run the message loop before they return. Call settleRows before shoot, or a row
 * may be drawn in the middle of its flash.
 */
#include "ShownEditor.h"

#include "UiTestSupport.h"
#include "helpers/TestHome.h"
#include "helpers/TestPhraseFiles.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/widgets/GenerationCountSelector.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
namespace
{
juce::var settingNow (std::initializer_list<juce::String> path)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto* value = SettingsTree::find (settings->getConfigData(), path);
    // The pointer leads into the shared tree, so the value is copied out while the lock is still
    // held.
    return value != nullptr ? *value : juce::var();
}

void putBack (juce::DynamicObject* group, const juce::Identifier& key, const juce::var& value)
{
    if (group == nullptr)
        return;
    // A void value stands for a key that did not exist. It is removed again, since storing a void
    // would leave the key present.
    if (value.isVoid())
        group->removeProperty (key);
    else
        group->setProperty (key, value);
}

ShownEditor::WindowState windowStateNow()
{
    return { settingNow ({ "ui", "windowWidth" }), settingNow ({ "ui", "windowHeight" }), settingNow ({ "ui", "separatorRatio" }),
             settingNow ({ "leftPanelCollapsed" }) };
}

void restoreWindowState (const ShownEditor::WindowState& state)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto& root = settings->getConfigData();
    auto* ui = SettingsTree::getOrAddObject (root, "ui");
    putBack (ui, "windowWidth", state.width);
    putBack (ui, "windowHeight", state.height);
    putBack (ui, "separatorRatio", state.separatorRatio);
    putBack (root.getDynamicObject(), "leftPanelCollapsed", state.leftPanelCollapsed);
}
} // namespace

// windowStateBefore is declared ahead of the processor, driver and editor, so the settings are
// read before any of them can change them.
ShownEditor::ShownEditor (int width, int height) : windowStateBefore (windowStateNow())
{
    driver.processBlock();
    editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    editor->setSize (width, height);
}

ShownEditor::~ShownEditor()
{
    editor.reset();
    // Messages left over from closing the window are delivered before the restore, so that nothing
    // they write to the settings can replace the restored values.
    runPendingMessages();
    restoreWindowState (windowStateBefore);
}

LeftPanel& ShownEditor::master()
{
    return editor->getLeftPanel();
}

RightPanel& ShownEditor::generations()
{
    return editor->getRightPanel();
}

GenerationsTable& ShownEditor::table()
{
    return generations().generationsTable;
}

void ShownEditor::dropPhrase (const juce::String& fileName)
{
    const auto folder = home().getChildFile ("phrases");
    ASSERT_TRUE (writeTestPhrases (folder));
    const auto file = folder.getChildFile ("Assets").getChildFile ("MIDI").getChildFile (fileName);
    auto& roll = master().getPianoRoll();
    // Entering comes before dropping, the order in which JUCE reports a real drag to its target.
    roll.fileDragEnter ({ file.getFullPathName() }, 100, 100);
    roll.filesDropped ({ file.getFullPathName() }, 100, 100);
    runPendingMessages();
}

// The card ids must exist in the panel, as the cards are used without a null check. `variations`
// counts from 1 and must not exceed the number of chips: 3 clicks chips[2].
bool ShownEditor::generateInProTab (std::initializer_list<const char*> cardIds, int variations)
{
    auto& tabs = master().getTabs();
    tabs.setCurrentTabIndex (LeftPanel::proTabIndex);
    auto& pro = *master().getAlgorithmPanel();
    for (const auto* id : cardIds)
        clickAt (*pro.getCard (id), { 10, 50 });
    click (*pro.getCountSelector().chips[(size_t) variations - 1]);

    // Counted before the click, so that results arriving at once still count as new.
    const auto before = processor.getGenerationManager().getGenerations().size();
    click (*pro.getGenerateButton());
    const auto arrived = runMessageLoopUntil (
        [&]
        {
            // No condition is enough alone: the button may be enabled before work has begun, the
            // count grows with the first of several results, and the table can lag behind the
            // manager.
            return pro.getGenerateButton()->isEnabled() && processor.getGenerationManager().getGenerations().size() > before
                && table().getNumRows() == processor.getGenerationManager().getGenerations().size();
        });
    table().flushPendingRebuild();
    return arrived;
}

void ShownEditor::click (juce::Component& control)
{
    clickAt (control, control.getLocalBounds().getCentre());
}

void ShownEditor::settleRows()
{
    settleRows (*editor);
}

void ShownEditor::settleRows (OrvantisAudioProcessorEditor& window)
{
    auto& table = window.getRightPanel().generationsTable;
    table.flushPendingRebuild();
    // The rows' callbacks are called directly, so no real time passes. The inner loop relies on
    // them lowering the flash to zero; a missing row is skipped.
    for (int i = 0; i < table.getNumRows(); ++i)
        if (auto* row = table.getRow (i))
            while (row->getFlashAlpha() > 0.0f)
                row->timerCallback();

    // The panel's buttons and the status line follow the panel's and the window's own timers,
    // which run several times a second.
    window.getRightPanel().timerCallback();
    window.timerCallback();
}

juce::Image ShownEditor::shoot (juce::Component& part, const juce::String& name)
{
    auto image = render (part);
    // Without a name nothing is written, and the image is returned in both cases.
    if (name.isNotEmpty())
        writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
    return image;
}
} // namespace orvantis::test
