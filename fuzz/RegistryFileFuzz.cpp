// The registry file as both sides read it, whatever another process or a damaged disk left in
// it: the main side lists, looks up, cleans up and writes rings; the receiver side drains its
// ring and renews its claim. No access may leave the 21048 mapped bytes.
#include "FuzzSupport.h"

#include "platform/RegistryLocation.h"
#include "receiver/plugin/ReceiverRingReader.h"
#include "receiver/registry/RegistryRecords.h"
#include "receiver/registry/SharedReceiverRegistry.h"

namespace
{
constexpr int blockSize = 512;
juce::File registryFile;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    registryFile = orvantis::platform::getReceiverRegistryFile();
    registryFile.getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    // A file of another size is only replaced by a fresh one: the interesting files are whole.
    juce::MemoryBlock content (RegistryLayout::fileSize, true);
    content.copyFrom (data, 0, juce::jmin (size, RegistryLayout::fileSize));
    orvantis::fuzz::writeFile (registryFile, content.getData(), content.getSize());

    SharedReceiverRegistry registry;
    if (! registry.isMapped())
        return 0;

    const auto receivers = registry.getReceivers();
    registry.getActiveSlotCount();
    registry.getDebugSnapshot();

    for (const auto& receiver : receivers)
        registry.getSlotForUuid (receiver.uuid);

    // The receiver's audio thread drains every slot's ring as it finds it.
    juce::MidiBuffer midi;
    for (int slot = 0; slot < RegistryLayout::slotCount; ++slot)
    {
        ReceiverRingReader reader;
        midi.clear();
        reader.renderBlock (registry.getData()->slots[slot], midi, blockSize);
    }

    // The main plug-in's audio thread writes into them.
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int slot = 0; slot < RegistryLayout::slotCount; ++slot)
        registry.sendMidi (slot, block, 1);

    registry.cleanupDeadReceivers();
    return 0;
}
