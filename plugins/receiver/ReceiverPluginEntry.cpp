#include "receiver/editor/ReceiverEditor.h"
#include "receiver/plugin/ReceiverProcessor.h"

// Compiled into both receiver bundles; the bundle's own name and kind come from its build.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new OrvantisReceiverProcessor (JucePlugin_Name);
    processor->setEditorFactory ([] (OrvantisReceiverProcessor& p) { return new OrvantisReceiverEditor (p); });
    return processor;
}
