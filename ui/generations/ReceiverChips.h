#pragma once

#include "receiver/SharedReceiverRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

/** The routing control of one generation row: a Master chip and one chip per active receiver,
    the row's destination highlighted; a click on another chip reports the new destination. */
class ReceiverChips : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    struct ChipInfo
    {
        juce::String uuid;              ///< trimmed; empty for the Master chip
        juce::String name;              ///< as shown; "Master (track)" for the Master chip
        int slot = 0;                   ///< 0 for Master, registry slot + 1 for a receiver
        juce::Rectangle<float> bounds;
    };

    ReceiverChips() = default;
    ~ReceiverChips() override;

    /** Called with the newly chosen receiver uuid (empty for Master). */
    std::function<void (const juce::String&)> onSelectionChanged;

    std::vector<ChipInfo> chips;
    /** The highlighted destination; empty means the Master chip. */
    juce::String selectedUuid;
    /** Receivers some generation is routed to; not drawn. */
    std::set<juce::String> receiversInUse;

    void setReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>&);

    /** The text of a receiver chip: "MA" for Master, the slot number for a generic name, else
        the first two letters of the name. */
    static juce::String getChipLabel (const juce::String& name, int slot);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void placeChips();
    const ChipInfo* chipAt (juce::Point<int>) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiverChips)
};
