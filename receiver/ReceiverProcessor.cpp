#include "receiver/ReceiverProcessor.h"

OrvantisReceiverProcessor::OrvantisReceiverProcessor (const juce::String& name, bool isInstrument)
    : juce::AudioProcessor (makeBuses (isInstrument)), pluginName (name)
{
}

OrvantisReceiverProcessor::~OrvantisReceiverProcessor() = default;

juce::AudioProcessor::BusesProperties OrvantisReceiverProcessor::makeBuses (bool isInstrument)
{
    auto buses = BusesProperties();

    if (! isInstrument)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

void OrvantisReceiverProcessor::prepareToPlay (double, int) {}

void OrvantisReceiverProcessor::releaseResources() {}

void OrvantisReceiverProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* OrvantisReceiverProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void OrvantisReceiverProcessor::getStateInformation (juce::MemoryBlock&) {}

void OrvantisReceiverProcessor::setStateInformation (const void*, int) {}
