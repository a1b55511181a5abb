#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "ui/shell/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class GenerationsTable;
class LeftPanel;
class PianoRoll;

namespace orvantis::test
{
/** Two bars of chords, a triad on every half bar. */
std::vector<FixtureNote> playedChords();

/** Two bars of a single-note melody in eighth notes. */
std::vector<FixtureNote> playedMelody();

/** The user's whole main loop on one real processor and its real editor: the host's transport and
    MIDI drive processBlock block by block at 44.1 kHz, 512 samples and 120 BPM, the window's own
    components are used on the message thread in between. */
struct EditorMainLoop
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;
    static constexpr double tempo = 120.0;

    static double samplesPerBeat() { return sampleRate * 60.0 / tempo; }

    /** `beforeTheWindowOpens` runs after the processor is made and before its editor is. */
    explicit EditorMainLoop (const std::function<void()>& beforeTheWindowOpens = {});
    ~EditorMainLoop();

    LeftPanel& master();
    PianoRoll& masterInput();
    GenerationsTable& table();

    /** Adds "title: message" of an alert to `alerts`, for a tab's alert presenter. */
    void collectAlert (const juce::String& title, const juce::String& message);

    /** The master panel's auto-record switch on, the host plays `bars` bars from the start with
        `notes` on its MIDI input, stops and goes on calling processBlock for `stoppedBlocks`
        blocks; waits for the recorder to stop. */
    void recordFromHostMidi (const std::vector<FixtureNote>& notes, int bars = 2, int stoppedBlocks = 1);

    /** Waits for the master panel's piano roll to show a take; false at the deadline. */
    bool takeShownInMasterInput();

    /** Waits for the master panel's piano roll to show `count` notes; false at the deadline. */
    bool masterInputShows (size_t count);

    /** The right panel's DAW-Sync switch on: a row's Play arms its generation for the next bar line. */
    void switchDawSyncOn();

    /** The master panel's auto-record switch off, so the next host start does not record over
        the take (and stop what plays). */
    void switchAutoRecordOff();

    /** The Play button of the table's first row. */
    void playFirstRow();

    /** The host plays from `startPpq`; the output's note-ons at sample times from that start. */
    std::vector<TimedMidiEvent> playFrom (double startPpq, int numBlocks);

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, sampleRate, blockSize };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::StringArray alerts;
};
} // namespace orvantis::test
