/*
 * Exposes a few processor actions to a host through a queried interface, turning raw arguments
 * into the types the processor takes. The host gets the object from queryInterface and then calls
 * it directly.
 */
#include "core/HostControlBridge.h"

#include "core/MidiRecordCodec.h"
#include "core/PluginProcessor.h"

#include <cstring>

HostControlBridge::HostControlBridge (OrvantisAudioProcessor& processor) : owner (processor) {}

bool HostControlBridge::isEnabledForThisProcess()
{
    // An unset variable reads as empty, so the bridge stays off unless the value is exactly "1".
    return juce::SystemStats::getEnvironmentVariable (environmentVariable, {}) == "1";
}

std::int32_t HostControlBridge::queryInterface (const char* interfaceId, void** object)
{
    if (object == nullptr)
        return -1;

    // The comparison reads sizeof (iid) bytes, so the id must be at least that long.
    if (interfaceId != nullptr && std::memcmp (interfaceId, iid, sizeof (iid)) == 0)
    {
        *object = static_cast<OrvantisHostControl*> (this);
        return 0;
    }

    *object = nullptr;
    return -1;
}

void HostControlBridge::armGeneration (const unsigned char* records, int numBytes, double tempo, double loopSeconds,
                                       int targetSlot, bool startInNextBlock)
{
    // Null or empty records leave this buffer empty, and it is armed all the same.
    juce::MidiBuffer midi;
    if (records != nullptr && numBytes > 0)
        MidiRecordCodec::decodeSampleRecordBytes (records, (size_t) numBytes, midi);

    owner.armGenerationForSync (midi, tempo, loopSeconds, juce::Uuid().toString(), targetSlot, owner.currentSampleRate.load());
    owner.requestArmedStart (startInNextBlock ? OrvantisAudioProcessor::ArmedStart::inNextBlock
                                              : OrvantisAudioProcessor::ArmedStart::atBarLine);
}

void HostControlBridge::requestHostAllNotesOff()
{
    owner.requestHostAllNotesOff();
}

void HostControlBridge::previewNote (int note, int velocity, int slot)
{
    // Clamped before narrowing: 300 becomes 255 instead of wrapping to 44.
    owner.previewMidiNote (note, (juce::uint8) juce::jlimit (0, 255, velocity), slot);
}

void HostControlBridge::setSyncSwitches (bool followHostTransport, bool playWithMasterPhrase)
{
    owner.setSyncToDawEnabled (followHostTransport);
    owner.setPlayBothEnabled (playWithMasterPhrase);
}
