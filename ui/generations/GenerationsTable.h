#pragma once

#include "core/GenerationManager.h"
#include "receiver/SharedReceiverRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The table of generations, reduced to what the editor wires until the table itself is built:
    its four callbacks, the playing row and the rebuild, over a plain list of the names. */
class GenerationsTable : public juce::Component,
                         private GenerationManager::Listener
{
public:
    explicit GenerationsTable (GenerationManager&);
    ~GenerationsTable() override;

    std::function<void (const juce::String& algorithmId, const juce::String& generationId)> onRegenerate;
    std::function<void (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds)> onSendToInput;
    std::function<void()> onPlaybackStarted;
    std::function<void()> onPlaybackStopped;

    /** Index of the playing row; -1 when none plays. */
    int playingRow = -1;

    /** Rebuilds the rows from the generation list. */
    void rebuildRows (bool reconcile);

    int getNumRowsBuilt() const noexcept { return rowNames.size(); }

    void paint (juce::Graphics&) override;

    // What the right panel drives.
    void setReceiverMode (bool on) { receiverMode = on; }
    bool getReceiverMode() const noexcept { return receiverMode; }
    void setGroupingMode (int mode) { groupingMode = mode; }
    int getGroupingMode() const noexcept { return groupingMode; }
    void setShowFavoritesOnly (bool on) { showFavoritesOnly = on; }
    void restartPlaybackAnimation (int) {}
    void refreshReceiverChips() {}
    SharedReceiverRegistry& getRegistry() noexcept { return registry; }

private:
    bool receiverMode = false;
    int groupingMode = 0;
    bool showFavoritesOnly = false;
    SharedReceiverRegistry registry;

    void generationAdded (const Generation&) override { rebuildRows (true); }
    void generationsAdded (const juce::Array<Generation>&) override { rebuildRows (true); }
    void generationsRestored (const juce::Array<Generation>&) override { rebuildRows (false); }
    void generationRemoved (const juce::String&) override { rebuildRows (true); }
    void generationsCleared() override { rebuildRows (false); }

    GenerationManager& generationManager;
    juce::StringArray rowNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationsTable)
};
