#include "core/processor/PluginProcessor.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/WindowIcons.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new OrvantisAudioProcessor();
    // The icons are decoded while the processor is still loading (the window is often asked for
    // right away), and live as long as the processor can open a window.
    processor->setEditorFactory ([icons = juce::SharedResourcePointer<WindowIcons>()] (OrvantisAudioProcessor& p)
                                 {
                                     juce::ignoreUnused (icons);
                                     return new OrvantisAudioProcessorEditor (p);
                                 });
    return processor;
}
