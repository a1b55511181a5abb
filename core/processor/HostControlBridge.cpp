/*
 * Answers a host's interface lookup by comparing raw identifier bytes, then forwards its requests
 * to the processor.
 */
#include "core/processor/HostControlBridge.h"

#include "core/processor/PluginProcessor.h"

#include <cstring>

HostControlBridge::HostControlBridge (OrvantisAudioProcessor& processor) : owner (processor) {}

bool HostControlBridge::isEnabledForThisProcess()
{
    return juce::SystemStats::getEnvironmentVariable (environmentVariable, {}) == "1";
}

std::int32_t HostControlBridge::queryInterface (const char* interfaceId, void** object)
{
    if (object == nullptr)
        return -1;

    // Compares 16 raw bytes, so interfaceId must point to at least that many; no terminating zero
    // is needed.
    if (interfaceId != nullptr && std::memcmp (interfaceId, iid, sizeof (iid)) == 0)
    {
        *object = static_cast<OrvantisHostControl*> (this);
        return 0;
    }

    *object = nullptr;
    return -1;
}

void HostControlBridge::requestHostAllNotesOff()
{
    owner.requestHostAllNotesOff();
}

void HostControlBridge::previewNote (int note, int velocity, int slot)
{
    // Clamped before the narrowing cast: 300 becomes 255, where the cast alone would give 44.
    owner.previewMidiNote (note, (juce::uint8) juce::jlimit (0, 255, velocity), slot);
}
