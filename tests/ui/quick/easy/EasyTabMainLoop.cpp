#include "EasyTabMainLoop.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
void clickChip (ChipSelector& chips, int index)
{
    auto& chip = *chips.chips.at ((size_t) index);
    clickAt (chip, chip.getLocalBounds().getCentre());
}

void forgetEasyChoices()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    if (auto* algorithms = settings.getConfigData().getProperty ("algorithms", {}).getDynamicObject())
        algorithms->removeProperty ("quickshot");
}

EasyTabMainLoop::EasyTabMainLoop (bool keepStoredChoices)
    : EditorMainLoop (
        [keepStoredChoices]
        {
            if (! keepStoredChoices)
                forgetEasyChoices();
        })
{
    easy().setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { collectAlert (title, message); });
    master().getTabs().setCurrentTabIndex (GenerationTabs::easyTabIndex);
}

QuickshotPanel& EasyTabMainLoop::easy()
{
    return *master().getQuickshotPanel();
}

void EasyTabMainLoop::recordFromHostMidi (const std::vector<FixtureNote>& notes)
{
    // Four stopped blocks, so that the next start records a new take.
    ASSERT_NO_FATAL_FAILURE (EditorMainLoop::recordFromHostMidi (notes, 2, 4));
    // The roll shows this take (not the one before it) once it holds every note played.
    ASSERT_TRUE (masterInputShows (notes.size())) << masterInput().getModel().getNotes().size() << " of " << notes.size() << " notes shown";
}

void EasyTabMainLoop::clickAction (int index)
{
    auto& button = easy().getActionButton (index);
    clickAt (button, button.getLocalBounds().getCentre());
}

void EasyTabMainLoop::generate()
{
    auto& button = easy().getPrimaryGenerateButton();
    ASSERT_FALSE (button.getBounds().isEmpty());
    clickAt (button, button.getLocalBounds().getCentre());
    ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
    ASSERT_FALSE (button.isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button.isEnabled(); }));
}
} // namespace orvantis::test
