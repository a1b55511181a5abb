#include "receiver/plugin/ReceiverProcessor.h"

#include "platform/ProcessIds.h"
#include "receiver/plugin/LiveReceiverUuids.h"
#include "receiver/plugin/ReceiverNames.h"
#include "receiver/plugin/ReceiverStateCodec.h"
#include "receiver/registry/OrvantisSharedLog.h"
#include "receiver/registry/ReceiverUuid.h"

namespace
{
/** A receiver in another process counts as alive while its heartbeat is this fresh; it beats
    once a second. */
constexpr juce::int64 liveHeartbeatAgeMs = 3000;

void log (const juce::String& message)
{
    OrvantisSharedLog::append ("DEBUG", message);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties OrvantisReceiverProcessor::busesFor (Variant kind)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    if (kind == Variant::effect)
        return BusesProperties().withInput ("Input", stereo, true).withOutput ("Output", stereo, true);

    return BusesProperties().withOutput ("Output", stereo, true);
}

OrvantisReceiverProcessor::OrvantisReceiverProcessor (const juce::String& name, Variant kind)
    : juce::AudioProcessor (busesFor (kind)),
      juce::Thread ("OrvantisReceiverRegistryThread"),
      pluginName (name),
      variant (kind)
{
    setUuid (ReceiverUuid::generate());

    // Named for its slot in the registry too, so the slot, every log line and the saved state
    // carry the name the receiver shows.
    const auto slot = registry.registerReceiver (ReceiverNames::forSlot, identity.getUuid(), false);
    currentSlot = slot;
    lastRegistrationResult = slot;
    identity.setDisplayName (slot >= 0 ? ReceiverNames::forSlot (slot) : juce::String (ReceiverNames::disconnected));

    log ("[OrvantisReceiver] ctor register -> " + describe());
    startThread();
}

OrvantisReceiverProcessor::~OrvantisReceiverProcessor()
{
    // Every wait for the registry lock from here on is short (one under way included), so
    // stopping the thread and giving the slot back stay quick even when another holder hangs.
    registry.setLockWaitLimit (shutdownLockWaitMs);

    // Woken from its sleep and joined, however long a loaded machine keeps it from running: a
    // thread killed by force mid-way would leave the registry lock and the log in any state.
    stopThread (-1);

    log ("[OrvantisReceiver] dtor begin -> " + describe());

    if (const auto slot = currentSlot.load(); slot >= 0)
    {
        registry.unregisterReceiver (slot, identity.getUuid());
        log ("[OrvantisReceiver] dtor unregister -> " + describe());
    }

    LiveReceiverUuids::release (this);
}

bool OrvantisReceiverProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    if (variant == Variant::effect)
        return input == juce::AudioChannelSet::stereo() || input.isDisabled();

    return input.isDisabled();
}

juce::String OrvantisReceiverProcessor::describe() const
{
    return "slot=" + juce::String (currentSlot.load()) + ", name=" + quoted (identity.getDisplayName()) + ", uuid=" + identity.getUuid();
}

void OrvantisReceiverProcessor::setUuid (const juce::String& uuid)
{
    identity.setUuid (uuid);
    LiveReceiverUuids::hold (this, uuid);
}

//==============================================================================
void OrvantisReceiverProcessor::prepareToPlay (double, int)
{
    ensureRegistration ("prepareToPlay");
}

void OrvantisReceiverProcessor::releaseResources()
{
    log ("[OrvantisReceiver] releaseResources -> keeping registration, slot=" + juce::String (currentSlot.load())
         + ", name=" + quoted (identity.getDisplayName()));
}

void OrvantisReceiverProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The input channels are processed in place: the effect leaves them as they came, and only
    // outputs without an input are silenced (all of them for the instrument).
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto slot = currentSlot.load (std::memory_order_acquire);
    ReceiverIdentity::UuidBuffer uuid;
    const auto uuidLength = identity.copyUuid (uuid);

    if (slot < 0 || uuidLength == 0 || ! registry.isSlotActiveForUuid (slot, uuid.data(), uuidLength))
    {
        repairRequested.store (true);
        return;
    }

    const auto outcome = ringReader.renderBlock (registry.getData()->slots[slot], midi, buffer.getNumSamples());

    if (outcome.drain.corrupted)
        noteCorruption (outcome.drain);

    if (outcome.drain.hadNewData && ! outcome.silenced)
        lastReceiveTimeMs.store (juce::Time::currentTimeMillis());
}

void OrvantisReceiverProcessor::noteCorruption (const MidiRing::DrainOutcome& drain) noexcept
{
    lastCorruptionOffset.store (drain.corruptionOffset, std::memory_order_relaxed);
    lastCorruptionSize.store (drain.corruptionSize, std::memory_order_relaxed);
    corruptionCount.fetch_add (1, std::memory_order_release);
}

void OrvantisReceiverProcessor::logAudioThreadDiagnostics()
{
    const auto count = corruptionCount.load (std::memory_order_acquire);
    if (count == reportedCorruptions)
        return;

    log ("[ReadMidi] CORRUPTED at readPos=" + juce::String (lastCorruptionOffset.load (std::memory_order_relaxed))
         + " msgSize=" + juce::String (lastCorruptionSize.load (std::memory_order_relaxed)) + " -- bailing to writePos");

    if (const auto passes = count - reportedCorruptions; passes > 1)
        log ("[ReadMidi] " + juce::String (passes) + " corrupted ring passes since the last report");

    reportedCorruptions = count;
}

juce::AudioProcessorEditor* OrvantisReceiverProcessor::createEditor()
{
    ensureRegistration ("createEditor");
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool OrvantisReceiverProcessor::isConnected() const
{
    const auto slot = currentSlot.load();
    return slot >= 0 && registry.isSlotActiveForUuid (slot, identity.getUuid());
}

//==============================================================================
void OrvantisReceiverProcessor::run()
{
    while (! threadShouldExit())
    {
        registry.retryInitializationAfterLockTimeout();

        const bool repair = repairRequested.exchange (false);
        ensureRegistration (repair ? "thread-repair" : "heartbeat");
        logAudioThreadDiagnostics();

        if (threadShouldExit())
            break;

        wait (repairRequested.load() ? 250 : 1000);
    }
}

void OrvantisReceiverProcessor::ensureRegistration (const juce::String& reason)
{
    const std::lock_guard<std::recursive_mutex> hold (registrationMutex);
    ensureRegistrationLocked (reason);
}

void OrvantisReceiverProcessor::ensureRegistrationLocked (const juce::String& reason)
{
    if (identity.getUuid().isEmpty())
        setUuid (ReceiverUuid::generate());

    const auto uuid = identity.getUuid();
    const auto slot = currentSlot.load();

    if (slot >= 0 && registry.isSlotActiveForUuid (slot, uuid))
    {
        registry.touchReceiverSlot (slot, uuid);

        if (nameWritePending.exchange (false))
            writeNameIntoSlot();

        return;
    }

    if (slot >= 0)
        log ("[OrvantisReceiver] " + reason + " -> lost slot " + juce::String (slot) + ", attempting recovery for uuid=" + uuid);

    const auto name = identity.getDisplayName();
    const bool hasOwnName = name.isNotEmpty() && name != ReceiverNames::disconnected;
    const bool quiet = lastRegistrationResult.load() == -1;

    const auto slotName = [&] (int slot) { return hasOwnName ? name : ReceiverNames::forSlot (slot); };
    auto result = registry.registerReceiver (slotName, uuid, quiet);

    // Slots held by receivers whose host crashed would stay taken until some master's window
    // swept them; a receiver that finds none free sweeps them itself.
    if (result < 0 && registry.cleanupDeadReceivers (SharedReceiverRegistry::CleanupLog::changesOnly) > 0)
        result = registry.registerReceiver (slotName, uuid, quiet);

    currentSlot = result;

    if (result >= 0)
    {
        if (hasOwnName)
        {
            nameWritePending = false;
            writeNameIntoSlot();
        }
        else
        {
            identity.setDisplayName (ReceiverNames::forSlot (result));
        }

        registry.touchReceiverSlot (result, uuid);
    }

    if (lastRegistrationResult.exchange (result) != result)
        log ("[OrvantisReceiver] " + reason + " register result -> " + describe());
}

void OrvantisReceiverProcessor::writeNameIntoSlot()
{
    const auto slot = currentSlot.load();
    const auto uuid = identity.getUuid();

    // A lock that was not had in time leaves the name for the next heartbeat to write.
    if (slot >= 0 && registry.isSlotActiveForUuid (slot, uuid) && ! registry.writeSlotName (slot, uuid, identity.getDisplayName()))
        nameWritePending = true;
}

void OrvantisReceiverProcessor::setDisplayName (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> hold (registrationMutex);
    const auto slot = currentSlot.load();

    if (name.trim().isNotEmpty())
        identity.setDisplayName (name);
    else
        identity.setDisplayName (slot >= 0 ? ReceiverNames::forSlot (slot) : juce::String (ReceiverNames::disconnected));

    writeNameIntoSlot();
    log ("[OrvantisReceiver] setDisplayName -> slot=" + juce::String (slot) + ", name=" + quoted (identity.getDisplayName())
         + ", uuid=" + identity.getUuid());
}

//==============================================================================
void OrvantisReceiverProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    ReceiverStateCodec::append (destData, identity.getDisplayName(), identity.getUuid());
}

void OrvantisReceiverProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const std::lock_guard<std::recursive_mutex> hold (registrationMutex);
    const auto state = ReceiverStateCodec::read (data, sizeInBytes);

    identity.setDisplayName (state.displayName);

    if (state.uuid.isNotEmpty() && state.uuid != identity.getUuid())
        adoptRestoredUuid (state.uuid);

    ensureRegistrationLocked ("state-restore");
    writeNameIntoSlot();

    log ("[OrvantisReceiver] setStateInformation -> " + describe());
}

void OrvantisReceiverProcessor::adoptRestoredUuid (const juce::String& storedUuid)
{
    // A receiver's uuid is its own, fresh from its construction; a stored one that cannot be a
    // receiver's, or that a live receiver already holds, leaves it in place.
    if (! ReceiverUuid::isValid (storedUuid))
    {
        log ("[OrvantisReceiver] setStateInformation -> stored uuid is not 32 lower-case hexadecimal digits, keeping uuid="
             + identity.getUuid());
        return;
    }

    if (isTwinOfLiveReceiver (storedUuid) || ! LiveReceiverUuids::claim (this, storedUuid))
    {
        log ("[OrvantisReceiver] setStateInformation -> stored uuid=" + storedUuid
             + " belongs to a live receiver (a copied track), keeping uuid=" + identity.getUuid());
        return;
    }

    if (const auto slot = currentSlot.load(); slot >= 0)
        registry.unregisterReceiver (slot, identity.getUuid());

    setUuid (storedUuid);
    currentSlot = -1;
}

bool OrvantisReceiverProcessor::isTwinOfLiveReceiver (const juce::String& storedUuid) const
{
    if (LiveReceiverUuids::isHeldByAnother (this, storedUuid))
        return true;

    // Held by a receiver in another process: its slot beats and its process lives. A slot left
    // behind by a host that crashed, or by an earlier instance in this process, is reused.
    const auto slot = registry.getSlotForUuid (storedUuid);
    auto* records = registry.getData();

    if (slot < 0 || records == nullptr)
        return false;

    const auto age = juce::Time::currentTimeMillis() - records->slots[slot].heartbeatMs.load();
    if (age > liveHeartbeatAgeMs)
        return false;

    const auto pidFile = SharedReceiverRegistry::getPidFilePath ((unsigned int) slot);
    const auto processId = pidFile.existsAsFile() ? pidFile.loadFileAsString().trim().getLargeIntValue() : 0;

    return processId != orvantis::platform::ProcessIds::getOwnId() && orvantis::platform::ProcessIds::exists (processId);
}
