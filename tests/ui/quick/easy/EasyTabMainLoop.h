#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "ui/shell/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ChipSelector;
class GenerationsTable;
class PianoRoll;
class QuickshotPanel;

namespace orvantis::test
{
/** Two bars of chords, a triad on every half bar. */
std::vector<FixtureNote> playedChords();

/** Two bars of a single-note melody. */
std::vector<FixtureNote> playedMelody();

/** Removes the Easy tab's stored choices from the settings' memory. */
void forgetEasyChoices();

/** Clicks the chip at `index` as the mouse would. */
void clickChip (ChipSelector& chips, int index);

/** The real processor and its real editor, the Easy tab shown; the host's transport and MIDI
    drive processBlock block by block, the window's own components are used in between. */
struct EasyTabMainLoop
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;
    static constexpr double tempo = 120.0;

    static double samplesPerBeat() { return sampleRate * 60.0 / tempo; }

    /** The tab starts from a fresh installation's choices unless `keepStoredChoices` (a reload). */
    explicit EasyTabMainLoop (bool keepStoredChoices = false);
    ~EasyTabMainLoop();

    QuickshotPanel& easy();
    PianoRoll& masterInput();
    GenerationsTable& table();

    /** Auto-record on, the host plays two bars with `notes` on its MIDI input, then stops; the
        take shows in the master input. */
    void recordFromHostMidi (const std::vector<FixtureNote>& notes);

    void clickAction (int index);

    /** Presses the tab's Generate and waits for its completion. */
    void generate();

    void switchDawSyncOn();

    /** The master panel's auto-record switch off, so the next host start does not record over
        the take (and stop what plays). */
    void switchAutoRecordOff();

    /** The host plays from `startPpq`; the output's note-ons at sample times from that start. */
    std::vector<TimedMidiEvent> playFrom (double startPpq, int numBlocks);

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, sampleRate, blockSize };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::StringArray alerts;
};
} // namespace orvantis::test
