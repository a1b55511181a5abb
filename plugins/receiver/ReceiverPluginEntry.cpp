#include "receiver/editor/ReceiverEditor.h"
#include "receiver/plugin/ReceiverProcessor.h"

// Compiled into both receiver bundles; the bundle's own name and kind come from its build.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    const auto variant = JucePlugin_IsSynth ? OrvantisReceiverProcessor::Variant::instrument : OrvantisReceiverProcessor::Variant::effect;
    auto* processor = new OrvantisReceiverProcessor (JucePlugin_Name, variant);
    processor->setEditorFactory ([] (OrvantisReceiverProcessor& p) { return new OrvantisReceiverEditor (p); });
    return processor;
}
