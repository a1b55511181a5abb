#include "core/PluginProcessor.h"

OrvantisAudioProcessor::OrvantisAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

OrvantisAudioProcessor::~OrvantisAudioProcessor() = default;

void OrvantisAudioProcessor::prepareToPlay (double, int) {}

void OrvantisAudioProcessor::releaseResources() {}

bool OrvantisAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void OrvantisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* OrvantisAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void OrvantisAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void OrvantisAudioProcessor::setStateInformation (const void*, int) {}
