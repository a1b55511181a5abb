#include "core/processor/PluginProcessor.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/WindowDesktop.h"
#include "ui/widgets/WindowFonts.h"
#include "ui/widgets/WindowIcons.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new OrvantisAudioProcessor();
    // The desktop is made, the icons are decoded and the fonts made ready while the processor is
    // still loading (the window is often asked for right away), and live as long as the processor
    // can open a window.
    processor->setEditorFactory (
        [desktop = juce::SharedResourcePointer<WindowDesktop>(), icons = juce::SharedResourcePointer<WindowIcons>(),
         fonts = juce::SharedResourcePointer<WindowFonts>()] (OrvantisAudioProcessor& p)
        {
            juce::ignoreUnused (desktop, icons, fonts);
            return new OrvantisAudioProcessorEditor (p);
        });
    return processor;
}
