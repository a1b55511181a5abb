#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "settings/SettingsTree.h"
#include "ui/widgets/OrvantisLookAndFeel.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/views/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvantis::test
{
/** Writes `json` as the settings file, as a user editing it by hand would; call it before
    anything reads the settings in this process. */
void writeSettingsFile (const juce::String& json);

/** A value under "algorithms" / card / key of the settings file on disk; void when missing. */
juce::var storedAlgorithmValue (const juce::String& cardId, const juce::String& key);

/** True when the settings file on disk has the key under "algorithms" / card. */
bool hasStoredAlgorithmValue (const juce::String& cardId, const juce::String& key);

/** The settings file's modification time, to tell whether it has been saved since. */
juce::Time settingsFileTime();

/** A processor and its Pro tab at the size the master panel gives it, in the window's theme. */
struct PanelFixture
{
    PanelFixture();
    ~PanelFixture();

    /** Runs the message loop until the editors' first reports have been stored. */
    void settle();

    /** Switches a card on with a click on its face. */
    void clickCard (const juce::String& cardId);

    AlgorithmParameterRow& row (const juce::String& cardId, const juce::String& key);

    /** Replaces the panel by a new one, as closing and opening the window does. */
    void reopen();

    OrvantisAudioProcessor processor;
    OrvantisLookAndFeel theme;
    std::unique_ptr<AlgorithmPanel> panel;
};

/** A component that stands in for the editor window, so overlays have a top-level parent. */
struct Window : juce::Component
{
    explicit Window (juce::Component& content);
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1a1a1a)); }
};
} // namespace orvantis::test
