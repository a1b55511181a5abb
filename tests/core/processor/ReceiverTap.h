#pragma once

#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvantis::test
{
/** A receiver as the main processor sees one: a claimed slot of the shared registry whose ring
    the test drains the way the receiver's audio thread would. */
class ReceiverTap
{
public:
    explicit ReceiverTap (const juce::String& name = "Test Receiver");
    ~ReceiverTap();

    int slot() const noexcept { return claimedSlot; }
    const juce::String& getUuid() const noexcept { return uuid; }

    /** Every MIDI message written into the slot since the last drain, in order. */
    std::vector<juce::MidiMessage> drain();

    /** Takes the slot's all-notes-off request (true when it was set). */
    bool takeAllNotesOffRequest();

    /** Pretends that the receiver has consumed blocks up to `sequence`. */
    void markConsumed (juce::uint64 sequence);

private:
    SharedReceiverRegistry registry;
    juce::String uuid;
    int claimedSlot = -1;
};
} // namespace orvantis::test
