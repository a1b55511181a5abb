#pragma once

#include "receiver/plugin/ReceiverIdentity.h"
#include "receiver/plugin/ReceiverRingReader.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>

/** The receiver plug-in's processor, built twice from one source: as an instrument and as an
    effect. It holds one slot of the receiver registry and, every block, plays what the main
    plug-in wrote into that slot's ring through its own MIDI output. It makes no sound.

    Its registry thread ("OrvantisReceiverRegistryThread") renews the slot's heartbeat every
    second and wins a lost slot back, retrying every 250 ms; the audio thread only reports a loss.
    Saved state: the display name and the uuid. */
class OrvantisReceiverProcessor : public juce::AudioProcessor, private juce::Thread
{
public:
    using EditorFactory = std::function<juce::AudioProcessorEditor*(OrvantisReceiverProcessor&)>;

    /** The instrument has no input and a silent stereo output. The effect sits in a chain after
        or before a synth, so it takes a stereo input and passes that audio through untouched; a
        host would otherwise treat it as an instrument and silence the track. */
    enum class Variant
    {
        instrument,
        effect
    };

    /** Maps the registry, takes a fresh uuid, claims the first free slot and starts the registry
        thread. `pluginName` is the bundle's own name: the instrument and the effect differ in it,
        in their category and in their buses; their MIDI is the same. */
    explicit OrvantisReceiverProcessor (const juce::String& pluginName, Variant variant = Variant::instrument);

    /** Wakes and joins the registry thread and gives the slot back; every registry-lock wait
        it makes from then on lasts at most `shutdownLockWaitMs`, whatever the lock does. */
    ~OrvantisReceiverProcessor() override;

    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    const juce::String getName() const override { return pluginName; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Keeps or wins back the slot; `reason` labels the log lines. Any thread but the audio
        thread; calls are serialised. */
    void ensureRegistration (const juce::String& reason);

    /** Renames the receiver; a blank name falls back to the slot's generic name. */
    void setDisplayName (const juce::String& name);

    juce::String getDisplayName() const { return identity.getDisplayName(); }
    juce::String getUuid() const { return identity.getUuid(); }
    int getCurrentSlot() const noexcept { return currentSlot.load(); }
    int getLastRegistrationResult() const noexcept { return lastRegistrationResult.load(); }

    /** Wall-clock milliseconds of the latest block that took new records from the ring. */
    juce::int64 getLastReceiveTimeMs() const noexcept { return lastReceiveTimeMs.load(); }

    /** True when the slot is held under this receiver's uuid right now. */
    bool isConnected() const;

    const SharedReceiverRegistry& getRegistry() const noexcept { return registry; }
    Variant getVariant() const noexcept { return variant; }

    /** The longest a registry-lock wait may take once destruction has begun. */
    static constexpr int shutdownLockWaitMs = 200;

private:
    static BusesProperties busesFor (Variant);
    void run() override;
    void ensureRegistrationLocked (const juce::String& reason);
    void adoptRestoredUuid (const juce::String& storedUuid);
    bool isTwinOfLiveReceiver (const juce::String& storedUuid) const;
    void setUuid (const juce::String& uuid);
    void writeNameIntoSlot();
    void logAudioThreadDiagnostics();
    void noteCorruption (const MidiRing::DrainOutcome&) noexcept;
    juce::String describe() const;

    SharedReceiverRegistry registry;
    std::atomic<int> currentSlot { -1 };
    std::atomic<int> lastRegistrationResult { -2 };
    ReceiverIdentity identity;
    std::atomic<bool> repairRequested { false };
    std::atomic<juce::int64> lastReceiveTimeMs { 0 };
    ReceiverRingReader ringReader;

    /** Serialises registration, renaming and restore; never taken by the audio thread. */
    std::recursive_mutex registrationMutex;
    std::atomic<bool> nameWritePending { false };

    /** Counted on the audio thread, logged by the registry thread. */
    std::atomic<juce::uint32> corruptionCount { 0 };
    std::atomic<juce::uint32> lastCorruptionOffset { 0 };
    std::atomic<int> lastCorruptionSize { 0 };
    juce::uint32 reportedCorruptions = 0;

    const juce::String pluginName;
    const Variant variant;
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisReceiverProcessor)
};
