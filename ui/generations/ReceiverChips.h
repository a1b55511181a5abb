#pragma once

#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

/** The routing control of a generation row: one chip for the plug-in's own output (the Master
    chip) and one per active receiver, the row's destination highlighted. A click on another chip
    reports the new destination's uuid. Names come from the shared registry and are shown only
    cleaned of control characters. */
class ReceiverChips : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct ChipInfo
    {
        juce::String uuid; ///< trimmed; empty for the Master chip
        juce::String name; ///< as registered, cleaned for display; "Master (track)" for the Master chip
        int slot = 0;      ///< 0 for the Master chip, registry slot + 1 for a receiver
        juce::Rectangle<float> bounds;
    };

    static constexpr float chipSize = 20.0f;

    ReceiverChips();
    ~ReceiverChips() override;

    /** Called with the newly selected uuid (empty: the Master). */
    std::function<void (const juce::String&)> onSelectionChanged;

    /** The Master chip first, then one chip per receiver; rebuilt only by setReceivers. */
    std::vector<ChipInfo> chips;

    /** The highlighted destination; empty means the Master chip. */
    juce::String selectedUuid;

    /** Receivers some generation is routed to (kept for the table; not drawn). */
    std::set<juce::String> receiversInUse;

    /** Rebuilds the chips from the active receivers, in the order given. */
    void setReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers);

    /** Sets the highlighted uuid and repaints when it changed. */
    void setSelectedUuid (const juce::String& uuid);

    const std::vector<ChipInfo>& getChips() const noexcept { return chips; }

    /** The chip drawn highlighted: the selected receiver's while it is registered, else the
        Master chip, because that is where a row plays when its receiver is gone. */
    const ChipInfo* getHighlightedChip() const noexcept;

    /** The text drawn in a receiver chip: "MA" for slot 0, the slot number for an empty or
        generic name, else the first two letters of the name upper-cased. */
    static juce::String getChipLabel (const juce::String& name, int slot);

    /** The tooltip for the chip under `position`; empty when none. */
    juce::String tooltipAt (juce::Point<int> position) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void layoutChips();
    const ChipInfo* chipAt (juce::Point<int> position) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiverChips)
};
