/*
 * Presents the plug-in to a host: playback setup arrives through prepareToPlay, audio and MIDI
 * pass through processBlock, and sessions are saved and restored through the two state methods.
 * The editor comes from a replaceable factory, so the processor can run with no UI at all. Host
 * queries about name, MIDI, tail and programs are answered inline with constants.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The main plug-in's processor: an instrument with one silent stereo output and MIDI in and out. */
class OrvantisAudioProcessor : public juce::AudioProcessor
{
public:
    /** Builds the editor; installed by the plug-in shell, so the engine never depends on the UI. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (OrvantisAudioProcessor&)>;

    OrvantisAudioProcessor();
    ~OrvantisAudioProcessor() override;

    /* Until a non-empty factory is installed, hasEditor() answers false, so call this before the
       host asks for an editor. */
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    const juce::String getName() const override { return "Orvantis Master Instrument"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    /* One program is reported because some hosts cope badly with zero; selecting or renaming it
       changes nothing. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisAudioProcessor)
};
