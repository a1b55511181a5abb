#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new OrvantisAudioProcessor();
    processor->setEditorFactory ([] (OrvantisAudioProcessor& p) { return new OrvantisAudioProcessorEditor (p); });
    return processor;
}
