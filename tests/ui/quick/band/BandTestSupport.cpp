/*
 * Drives the Band tab of a real editor for other tests: it resets the stored choices, feeds
 * phrases in, opens the tab and clicks Generate while pumping the message loop. The two phrase
 * builders supply input for loadPhrase, which expects times at 120 BPM.
 */
#include "BandTestSupport.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/views/PianoRoll.h"

namespace orvantis::test
{
void clearBandChoices()
{
    auto& settings = *SettingsManager::getInstance();
    {
        // The lock covers only the change to the shared config tree and is released at the end of
        // this block, before save() runs.
        const juce::ScopedLock lock (settings.getLock());
        if (auto* algorithms = settings.getConfigData().getProperty ("algorithms", {}).getDynamicObject())
            algorithms->removeProperty ("arranger");
    }
    settings.save();
}

BandEditor::BandEditor()
{
    processor.prepareToPlay (44100.0, 512);
    editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    band().setAlertPresenter ([this] (const juce::String& title, const juce::String&) { alerts.add (title); });
}

BandEditor::~BandEditor()
{
    // The editor's alert presenter writes to alerts, which is declared after the editor and would
    // be destroyed before it, so the editor goes first here.
    editor.reset();
}

void BandEditor::loadPhrase (const std::vector<FixtureNote>& notes, double seconds)
{
    const auto midi = makeBuffer (notes, 120.0, 44100.0);
    processor.installMasterTake (midi, 120.0);
    master().loadMidiFromGeneration (midi, 44100.0, 120.0, seconds);
}

void BandEditor::showBandTab()
{
    master().getTabs().setCurrentTabIndex (LeftPanel::bandTabIndex);
    runPendingMessages();
}

bool BandEditor::generate()
{
    auto& button = band().getPrimaryButton();
    clickAt (button, button.getLocalBounds().getCentre());
    return runMessageLoopUntil ([this] { return ! band().isGenerating(); });
}

bool isVisibleInWindow (const juce::Component& component)
{
    // An empty size is checked for the component itself only; the parents are tested for
    // visibility alone.
    if (component.getBounds().isEmpty())
        return false;
    // The window itself is shown by its host; its children show when they and theirs are visible.
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

std::vector<FixtureNote> chordPhrase()
{
    std::vector<FixtureNote> notes;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    // Chords start at beats 0, 4, 8 and 12, and each leaves half a beat of silence before the
    // next.
    for (int bar = 0; bar < 4; ++bar)
        for (const auto pitch : chords[bar])
            notes.push_back ({ pitch, bar * 4.0, 3.5, 90 });
    return notes;
}

std::vector<FixtureNote> melodyPhrase()
{
    std::vector<FixtureNote> notes;
    const int melody[] { 72, 74, 76, 72, 69, 71, 72, 74 };
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ melody[i], i * 1.0, 0.9, 100 });
    return notes;
}
} // namespace orvantis::test
