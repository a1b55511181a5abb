// A project restored by setStateInformation, then the generations panel that shows it: every
// row bound and painted, the first expanded with its piano roll. A restored generation may hold
// anything a file or an algorithm gave it (thousands of overlapping notes, a far last event);
// its paint must stay cheap (a slow unit here is a finding) and convert nothing out of range.
#include "FuzzSupport.h"

#include "core/processor/PluginProcessor.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    RightPanel panel { processor.getGenerationManager(), processor };

    Rig() { panel.setSize (700, 600); }
};

Rig* rig = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    rig = new Rig(); // lives until the process ends, as the window of a host does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    rig->processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    auto& table = rig->panel.generationsTable;
    table.flushPendingRebuild();
    auto collapsed = rig->panel.createComponentSnapshot (rig->panel.getLocalBounds(), true, 1.0f);

    if (table.getNumRows() > 0)
    {
        table.toggleExpandedRow (0);
        table.flushPendingRebuild();
        auto expanded = rig->panel.createComponentSnapshot (rig->panel.getLocalBounds(), true, 1.0f);
        table.toggleExpandedRow (0);
        juce::ignoreUnused (expanded);
    }
    juce::ignoreUnused (collapsed);
    return 0;
}
