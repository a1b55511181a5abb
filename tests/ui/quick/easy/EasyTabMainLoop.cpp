/*
 * Runs the plugin as a host and a user would: a phrase goes in through processBlock, the editor's
 * own components are clicked, and the resulting output is collected. The usual order is
 * recordFromHostMidi, then the tab's choices, generate and finally playFrom, with all of them
 * sharing one processor, play head and running sample count. Steps that finish on the message
 * thread are waited for by pumping the message loop. A failed ASSERT in a helper returns from that
 * helper only, so a caller that must stop has to check for it.
 */
#include "EasyTabMainLoop.h"

#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
std::vector<FixtureNote> playedChords()
{
    std::vector<FixtureNote> notes;
    // Triads start every 2 beats, so the four fill the 8 beats that recordFromHostMidi plays.
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    for (int c = 0; c < 4; ++c)
        for (auto pitch : chords[c])
            notes.push_back ({ pitch, c * 2.0, 1.9, 90 });
    return notes;
}

std::vector<FixtureNote> playedMelody()
{
    std::vector<FixtureNote> notes;
    const int melody[] { 72, 74, 76, 72, 69, 71, 72, 74, 77, 76, 74, 72, 71, 72, 74, 79 };
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ melody[i], i * 0.5, 0.45, 100 });
    return notes;
}

void clickChip (ChipSelector& chips, int index)
{
    // An index past the last chip throws from at() instead of clicking elsewhere.
    auto& chip = *chips.chips.at ((size_t) index);
    clickAt (chip, chip.getLocalBounds().getCentre());
}

void forgetEasyChoices()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    // Without an "algorithms" object there is nothing to forget. Only the memory changes here;
    // nothing is saved.
    if (auto* algorithms = settings.getConfigData().getProperty ("algorithms", {}).getDynamicObject())
        algorithms->removeProperty ("quickshot");
}

EasyTabMainLoop::EasyTabMainLoop (bool keepStoredChoices)
{
    // Has to come before the editor is built, because the tab reads its stored choices as it is
    // constructed.
    if (! keepStoredChoices)
        forgetEasyChoices();
    driver.playHead().setTempo (tempo);
    editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    // Alerts are collected instead of shown, and generate() fails if any are there.
    easy().setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
    editor->getLeftPanel().getTabs().setCurrentTabIndex (GenerationTabs::easyTabIndex);
}

EasyTabMainLoop::~EasyTabMainLoop()
{
    // alerts is declared after editor and would be destroyed before it, while the panel still
    // holds a callback that writes to alerts. Resetting here ends the editor first.
    editor.reset();
}

QuickshotPanel& EasyTabMainLoop::easy()
{
    return *editor->getLeftPanel().getQuickshotPanel();
}

PianoRoll& EasyTabMainLoop::masterInput()
{
    return editor->getLeftPanel().getPianoRoll();
}

GenerationsTable& EasyTabMainLoop::table()
{
    return editor->getRightPanel().generationsTable;
}

void EasyTabMainLoop::recordFromHostMidi (const std::vector<FixtureNote>& notes)
{
    auto& autoRecord = editor->getLeftPanel().getAutoRecordToggle();
    // The click toggles, so it is made only when the switch is off.
    if (! autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    ASSERT_TRUE (processor.isAutoRecordOnPlay());
    driver.playHead().setPpqPosition (0.0);
    driver.playHead().setPlaying (true);

    const auto phrase = makeBuffer (notes, tempo, sampleRate);
    const auto first = driver.getSamplesProcessed();
    // 8 beats at 22050 samples each are 176400 samples, which takes 345 blocks of 512; the last
    // one runs slightly past the end.
    const auto length = (juce::int64) (8.0 * samplesPerBeat());
    while (driver.getSamplesProcessed() - first < length)
    {
        const auto start = driver.getSamplesProcessed() - first;
        juce::MidiBuffer input;
        // Picks the events inside this block and makes their positions relative to it. An event at
        // sample 22050 falls in the block starting at 22016 and is sent at offset 34.
        for (const auto metadata : phrase)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
        driver.processBlock (input);
    }

    // A host goes on calling processBlock while stopped; the auto-recorder only takes the next
    // start for a new take after it has seen the transport stopped for more than one block.
    driver.playHead().setPlaying (false);
    for (int i = 0; i < 4; ++i)
        driver.processBlock();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.getRecordState() == RecordState::Stopped; }));
    // The roll shows this take (not the one before it) once it holds every note played.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (size_t) masterInput().getModel().getNotes().size() == notes.size(); }))
        << masterInput().getModel().getNotes().size() << " of " << notes.size() << " notes shown";
}

void EasyTabMainLoop::clickAction (int index)
{
    auto& button = easy().getActionButton (index);
    clickAt (button, button.getLocalBounds().getCentre());
}

void EasyTabMainLoop::generate()
{
    auto& button = easy().getPrimaryGenerateButton();
    // A button without a layout has no meaningful centre to click.
    ASSERT_FALSE (button.getBounds().isEmpty());
    clickAt (button, button.getLocalBounds().getCentre());
    ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
    // The disabled button shows that a request is under way. Without this check, a click that did
    // nothing would satisfy the wait below at once.
    ASSERT_FALSE (button.isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button.isEnabled(); }));
}

void EasyTabMainLoop::switchDawSyncOn()
{
    auto& dawSync = editor->getRightPanel().getDawSyncToggle();
    if (! dawSync.getOn())
        clickAt (dawSync, dawSync.getLocalBounds().getCentre());
    ASSERT_TRUE (processor.isSyncToDawEnabled());
}

void EasyTabMainLoop::switchAutoRecordOff()
{
    auto& autoRecord = editor->getLeftPanel().getAutoRecordToggle();
    if (autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    ASSERT_FALSE (processor.isAutoRecordOnPlay());
}

std::vector<TimedMidiEvent> EasyTabMainLoop::playFrom (double startPpq, int numBlocks)
{
    driver.playHead().setPpqPosition (startPpq);
    driver.playHead().setPlaying (true);
    // Read before the run, since event times count from the driver's first sample and are shifted
    // back to this start below.
    const auto startSample = driver.getSamplesProcessed();
    auto events = filterEvents (driver.run (numBlocks), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    for (auto& event : events)
        event.time -= startSample;
    return events;
}
} // namespace orvantis::test
