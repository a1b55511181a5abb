/*
 * Plays a user's session on the plug-in: record from the host, look at the take, then play a
 * generated row back. Clicks go to the real controls, and the assertions after them ask the
 * processor whether the click took effect. Host time advances through the block driver, while
 * results that reach the window later are awaited by running the message loop. The steps share one
 * transport, so a recording has to be stopped before playFrom starts it again.
 */
#include "EditorMainLoop.h"

#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
std::vector<FixtureNote> playedChords()
{
    std::vector<FixtureNote> notes;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    // Starts and lengths are in beats. The length of 1.9 ends a chord 0.1 beat before the next, so
    // pitch 48, which the first three chords share, is released before it is struck again.
    for (int c = 0; c < 4; ++c)
        for (auto pitch : chords[c])
            notes.push_back ({ pitch, c * 2.0, 1.9, 90 });
    return notes;
}

std::vector<FixtureNote> playedMelody()
{
    std::vector<FixtureNote> notes;
    const int melody[] { 72, 74, 76, 72, 69, 71, 72, 74, 77, 76, 74, 72, 71, 72, 74, 79 };
    // The last note starts at 15 * 0.5 = 7.5 and ends at 7.95, inside the two bars of 8 beats.
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ melody[i], i * 0.5, 0.45, 100 });
    return notes;
}

EditorMainLoop::EditorMainLoop (const std::function<void()>& beforeTheWindowOpens)
{
    if (beforeTheWindowOpens)
        beforeTheWindowOpens();
    driver.playHead().setTempo (tempo);
    editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
}

EditorMainLoop::~EditorMainLoop()
{
    // Closed by hand while all members are still alive; otherwise `alerts`, declared after the
    // editor, would be destroyed before it.
    editor.reset();
}

LeftPanel& EditorMainLoop::master()
{
    return editor->getLeftPanel();
}

PianoRoll& EditorMainLoop::masterInput()
{
    return master().getPianoRoll();
}

GenerationsTable& EditorMainLoop::table()
{
    return editor->getRightPanel().generationsTable;
}

void EditorMainLoop::collectAlert (const juce::String& title, const juce::String& message)
{
    alerts.add (title + ": " + message);
}

void EditorMainLoop::recordFromHostMidi (const std::vector<FixtureNote>& notes, int bars, int stoppedBlocks)
{
    auto& autoRecord = master().getAutoRecordToggle();
    // A click toggles the switch, so it is clicked just when it is off.
    if (! autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    ASSERT_TRUE (processor.isAutoRecordOnPlay());
    driver.playHead().setPpqPosition (0.0);
    driver.playHead().setPlaying (true);

    // At 120 BPM a beat is 22050 samples, so two bars last 2 * 4 * 22050 = 176400 samples.
    driver.play (makeBuffer (notes, tempo, sampleRate), (juce::int64) (bars * 4.0 * samplesPerBeat()));

    // A host goes on calling processBlock while stopped; the auto-recorder only takes the next
    // start for a new take after it has seen the transport stopped for more than one block.
    driver.playHead().setPlaying (false);
    for (int i = 0; i < stoppedBlocks; ++i)
        driver.processBlock();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return processor.getRecordState() == RecordState::Stopped; }));
}

bool EditorMainLoop::takeShownInMasterInput()
{
    return runMessageLoopUntil ([this] { return masterInput().getModel().getNotes().size() > 0; });
}

bool EditorMainLoop::masterInputShows (size_t count)
{
    // Waits for the exact number, where takeShownInMasterInput accepts the first notes to appear.
    return runMessageLoopUntil ([this, count] { return (size_t) masterInput().getModel().getNotes().size() == count; });
}

void EditorMainLoop::switchDawSyncOn()
{
    auto& dawSync = editor->getRightPanel().getDawSyncToggle();
    if (! dawSync.getOn())
        clickAt (dawSync, dawSync.getLocalBounds().getCentre());
    ASSERT_TRUE (processor.isSyncToDawEnabled());
}

void EditorMainLoop::switchAutoRecordOff()
{
    auto& autoRecord = master().getAutoRecordToggle();
    if (autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    ASSERT_FALSE (processor.isAutoRecordOnPlay());
}

void EditorMainLoop::playFirstRow()
{
    // Applies a waiting rebuild first, so that row 0 is looked up among the current rows.
    table().flushPendingRebuild();
    auto* row = table().getRow (0);
    ASSERT_NE (row, nullptr);
    ASSERT_FALSE (row->getPlayArea().isEmpty());
    clickAt (*row, row->getPlayArea().getCentre());
}

std::vector<TimedMidiEvent> EditorMainLoop::playFrom (double startPpq, int numBlocks)
{
    driver.playHead().setPpqPosition (startPpq);
    driver.playHead().setPlaying (true);
    // Read before the run, because event times count from the driver's first sample: with 176640
    // samples processed, an event at 198690 becomes 22050, one beat after the start. The transport
    // is not stopped here afterwards.
    const auto startSample = driver.getSamplesProcessed();
    auto events = filterEvents (driver.run (numBlocks), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    for (auto& event : events)
        event.time -= startSample;
    return events;
}
} // namespace orvantis::test
