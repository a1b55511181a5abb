// The smallest plug-in the host benchmarks can compare the master with: the same buses, MIDI
// flags and wrapper, an editor of the same size that paints one colour, and a block that only
// silences its output, as the master's does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class EmptyReferenceEditor : public juce::AudioProcessorEditor
{
public:
    explicit EmptyReferenceEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
    {
        setOpaque (true);
        setSize (900, 600);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2a2au)); }
};

class EmptyReferenceProcessor : public juce::AudioProcessor
{
public:
    EmptyReferenceProcessor() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Orvantis Empty Reference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&) override { audio.clear(); }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new EmptyReferenceEditor (*this); }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EmptyReferenceProcessor();
}
