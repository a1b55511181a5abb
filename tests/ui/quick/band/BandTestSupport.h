#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/shell/PluginEditor.h"

#include <memory>

namespace orvantis::test
{
/** Forgets the Band tab's stored choices, in memory and in the file. */
void clearBandChoices();

/** A real processor with its real editor; the master input takes phrases the way a loaded MIDI
    file reaches it, and the Band tab's alerts are collected instead of shown. */
struct BandEditor
{
    BandEditor();
    ~BandEditor();

    ArrangerPanel& band() { return *editor->getLeftPanel().getArrangerPanel(); }
    LeftPanel& master() { return editor->getLeftPanel(); }

    /** Makes `notes` (at 120 BPM) the take and the master input, `seconds` long. */
    void loadPhrase (const std::vector<FixtureNote>& notes, double seconds);

    /** Shows the Band tab, as a click on its tab does. */
    void showBandTab();

    /** Clicks Generate and waits until its completion has arrived. */
    bool generate();

    OrvantisAudioProcessor processor;
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::StringArray alerts;
};

/** True when the component and every parent below the window are visible and it has a size. */
bool isVisibleInWindow (const juce::Component& component);

/** Four bars of chords (a chord per bar, held 3.5 beats). */
std::vector<FixtureNote> chordPhrase();

/** Two bars of a single-note melody. */
std::vector<FixtureNote> melodyPhrase();
} // namespace orvantis::test
