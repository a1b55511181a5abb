/*
 * Claims a slot in the shared registry on construction and gives it back on destruction; in
 * between, the methods act on that slot's shared data. Without a slot or registry data, drain
 * returns an empty list and a request reads as false.
 */
#include "ReceiverTap.h"

#include "receiver/registry/MidiRing.h"

namespace orvantis::test
{
namespace
{
struct Collector : MidiRing::RecordSink
{
    void takeRecord (int samplePosition, const juce::uint8* bytes, int size) noexcept override
    {
        // The message keeps its own copy of the bytes, stamped with the sample position.
        messages.push_back (juce::MidiMessage (bytes, size, (double) samplePosition));
    }

    std::vector<juce::MidiMessage> messages;
};
} // namespace

ReceiverTap::ReceiverTap (const juce::String& name)
    : uuid (juce::Uuid().toString())
{
    claimedSlot = registry.registerReceiver (name, uuid, false);
}

ReceiverTap::~ReceiverTap()
{
    if (claimedSlot >= 0)
        registry.unregisterReceiver (claimedSlot, uuid);
}

std::vector<juce::MidiMessage> ReceiverTap::drain()
{
    Collector collector;
    if (auto* data = registry.getData(); data != nullptr && claimedSlot >= 0)
        MidiRing::drain (data->slots[claimedSlot], collector);
    return collector.messages;
}

bool ReceiverTap::takeAllNotesOffRequest()
{
    auto* data = registry.getData();
    // exchange clears the request as it reads it, so one request is reported once.
    return data != nullptr && claimedSlot >= 0 && data->slots[claimedSlot].allNotesOffRequested.exchange (0) != 0;
}

void ReceiverTap::markConsumed (juce::uint64 sequence)
{
    if (auto* data = registry.getData(); data != nullptr && claimedSlot >= 0)
        data->slots[claimedSlot].readSequence = sequence;
}
} // namespace orvantis::test
