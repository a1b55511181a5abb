#pragma once

#include "LoopbackHttpServer.h"
#include "core/processor/PluginProcessor.h"
#include "settings/LLMProviderConfig.h"
#include "tests/helpers/BlockDriver.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/master/LeftPanel.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvantis::test
{
/** The chat method's path on the loopback server. */
extern const juce::String chatPath;

/** A chat-completion reply whose answer is `content`. */
LoopbackHttpServer::Reply chatReply (const juce::String& content, int delayMs = 0);

/** A note list of `count` notes, a sixteenth apart from tick 0, pitches 60 to 71. */
juce::String noteList (int count);

/** A provider entry of the settings for the chat method of `server`, switched on or off. */
LLMProviderConfig loopbackProvider (const LoopbackHttpServer& server, const juce::String& name, const juce::String& key = "sk-loopback-key",
                                    bool enabled = true);

/** Adds `entry` to the settings and, with `makeDefault`, makes it the default provider. */
void addProvider (const LLMProviderConfig& entry, bool makeDefault);

/** Xvfb runs no window manager: a window's hints for one are refused, harmlessly. */
void tolerateWindowManagerHints();

/** A master panel on a real processor with the AI tab shown, its alerts collected instead of
    shown, and a loopback server for its requests. */
struct AITabRig
{
    AITabRig();
    ~AITabRig();

    /** Makes a four-beat phrase of four quarter notes at 120 BPM the master input. */
    void loadPhrase();

    /** Types `text` into the request editor, as the keyboard would. */
    void type (const juce::String& text);

    /** Sets the variation count as a chip press would. */
    void chooseCount (int count);

    /** Presses and releases the mouse on the Generate button. */
    void clickGenerate();

    /** Runs the message loop until the run has ended; false at the deadline. */
    bool waitForRunEnd();

    AIPromptTab& tab() { return panel->getAITab(); }
    QuotaGenerateButton& button() { return tab().getGenerateButton(); }
    const juce::Array<Generation>& generations() const { return processor.getGenerationManager().getGenerations(); }

    struct Theme
    {
        OrvantisLookAndFeel look;
        Theme();
        ~Theme();
    } theme;
    LoopbackHttpServer server;
    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, 44100.0, 441 };
    std::unique_ptr<LeftPanel> panel;
    juce::StringArray alerts; ///< "title: message" of every alert
};
} // namespace orvantis::test
