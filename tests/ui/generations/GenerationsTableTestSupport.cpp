/*
 * Makes short generations in memory, puts them in a real processor's list and clicks the rows that
 * a table shows for them. TableRig builds its table on the processor's generation manager, the
 * same one addGenerations appends to. FakeReceiver registers a receiver when constructed and takes
 * it out again when destroyed.
 */
#include "GenerationsTableTestSupport.h"

namespace orvantis::test
{
Generation makeRowGeneration (const juce::String& name, const juce::String& algorithmName)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = name + ".mid";
    generation.midi = makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } });
    generation.transformationType = "Acid";
    generation.algorithmName = algorithmName;
    generation.generationTempo = 120.0;
    generation.sampleRateHz = 44100.0;
    return generation;
}

TableRig::TableRig()
{
    table = std::make_unique<GenerationsTable> (processor.getGenerationManager(), processor);
    table->setSize (700, 600);
}

TableRig::~TableRig()
{
    // The table goes first, while the processor it was built on still exists.
    table.reset();
}

void TableRig::addGenerations (int count, const juce::String& algorithmName)
{
    juce::Array<Generation> batch;
    // Numbering restarts at 1 in each call, so names can repeat while every generation gets its
    // own makeId() call.
    for (int i = 0; i < count; ++i)
        batch.add (makeRowGeneration ("Gen " + juce::String (i + 1), algorithmName));
    manager().addGenerations (batch);
}

GenerationRowComponent& TableRig::row (int displayIndex) const
{
    return *table->getRow (displayIndex);
}

void TableRig::clickCell (int displayIndex, juce::Rectangle<int> (GenerationRowComponent::*area)() const noexcept)
{
    auto& r = row (displayIndex);
    // Works out the cell areas for the current width before one is read.
    r.updateCollapsedBounds (r.getWidth());
    clickAt (r, (r.*area)().getCentre());
}

FakeReceiver::FakeReceiver (const juce::String& name) : uuid (juce::Uuid().toString())
{
    slot = registry.registerReceiver (name, uuid, false);
}

FakeReceiver::~FakeReceiver()
{
    // A negative slot means there is nothing to give back.
    if (slot >= 0)
        registry.unregisterReceiver (slot, uuid);
}
} // namespace orvantis::test
