#pragma once

#include "ui/UiTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"

#include <memory>

namespace orvantis::test
{
/** A generation of four quarter notes (two seconds at 120 BPM, 44100 Hz). */
Generation makeRowGeneration (const juce::String& name, const juce::String& algorithmName = "acidbass");

/** A real processor driven by a block driver, with a table of 700 x 600 over its list. */
struct TableRig
{
    TableRig();
    ~TableRig();

    /** Appends generations one by one (as a batch, flashing none). */
    void addGenerations (int count, const juce::String& algorithmName = "acidbass");

    GenerationRowComponent& row (int displayIndex) const;

    /** Clicks the centre of a strip cell of a row. */
    void clickCell (int displayIndex, juce::Rectangle<int> (GenerationRowComponent::*area)() const noexcept);

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor };
    std::unique_ptr<GenerationsTable> table;
    GenerationManager& manager() { return processor.getGenerationManager(); }
};

/** A receiver that holds a registry slot for as long as it lives. */
struct FakeReceiver
{
    explicit FakeReceiver (const juce::String& name);
    ~FakeReceiver();

    SharedReceiverRegistry registry;
    juce::String uuid;
    int slot = -1;
};
} // namespace orvantis::test
