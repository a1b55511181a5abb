#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The receiver plug-in's processor, built twice: as an instrument and as an effect. */
class OrvantisReceiverProcessor : public juce::AudioProcessor
{
public:
    using EditorFactory = std::function<juce::AudioProcessorEditor* (OrvantisReceiverProcessor&)>;

    /** `pluginName` is the bundle's own name; `isInstrument` picks the bus layout. */
    OrvantisReceiverProcessor (const juce::String& pluginName, bool isInstrument);
    ~OrvantisReceiverProcessor() override;

    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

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

private:
    static BusesProperties makeBuses (bool isInstrument);

    const juce::String pluginName;
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisReceiverProcessor)
};
