// A receiver's saved state (its name and uuid) as any host may hand it back, read by a real
// receiver processor that then renames and registers its slot.
#include "FuzzSupport.h"

#include "receiver/plugin/ReceiverProcessor.h"
#include "receiver/plugin/ReceiverStateCodec.h"

namespace
{
struct Host
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrvantisReceiverProcessor> processor;
};

Host* host = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    host = new Host();
    host->processor = std::make_unique<OrvantisReceiverProcessor> ("Orvantis Receiver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    const auto length = (int) juce::jmin (size, (size_t) 1 << 20);

    const auto state = ReceiverStateCodec::read (data, length);
    juce::MemoryBlock written;
    ReceiverStateCodec::append (written, state.displayName, state.uuid);

    host->processor->setStateInformation (data, length);
    juce::MemoryBlock saved;
    host->processor->getStateInformation (saved);
    return 0;
}
