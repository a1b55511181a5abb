// The master bundle in a host window, used as a producer uses its Band tab: the host plays four
// bars of chords into it (auto-record), the producer opens the Band tab and clicks its Generate,
// and the arrangement's five tracks join the plug-in's generations.

#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** Four bars of chords at 120 BPM, a chord per bar. */
juce::MidiBuffer fourBarsOfChords()
{
    juce::MidiBuffer midi;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    for (int bar = 0; bar < 4; ++bar)
        for (const auto pitch : chords[bar])
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), bar * 88200);
            midi.addEvent (juce::MidiMessage::noteOff (1, pitch), bar * 88200 + 77175);
        }
    return midi;
}

/** The host plays `phrase` from bar 1 with its transport running, then stops. */
void recordFromTheHost (BlockDriver& host, const juce::MidiBuffer& phrase, juce::int64 samples)
{
    host.playHead().setTempo (120.0);
    host.playHead().setPpqPosition (0.0);
    host.playHead().setPlaying (true);
    while (host.getSamplesProcessed() < samples)
    {
        const auto start = host.getSamplesProcessed();
        juce::MidiBuffer input;
        for (const auto metadata : phrase)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
        host.processBlock (input);
    }
    host.playHead().setPlaying (false);
    host.processBlock();
}

/** The transformation types of the generations in the plug-in's saved state. */
juce::StringArray savedTrackTypes (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto own = pluginStateOf (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    juce::StringArray types;
    if (const auto* list = xml != nullptr ? xml->getChildByName ("Generations") : nullptr)
        for (const auto* gen : list->getChildIterator())
            types.add (gen->getStringAttribute ("transformationType"));
    return types;
}
} // namespace

TEST (BandTabInHost, ClickingGenerateOnTheBandTabAddsTheFiveTracks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    BlockDriver host (*plugin, rate, blockSize);

    HostWindow shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);

    // A window tall enough to show the whole tab, as a producer drags it.
    shown.editor->setSize (900, 1000);
    drainWindowEvents (shown.window->getWindowHandle());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getHeight() == 1000; }));

    recordFromTheHost (host, fourBarsOfChords(), 4 * 88200);
    drainWindowEvents (shown.window->getWindowHandle());

    // The Band tab's button, then its Generate (where a 900 x 1000 window lays them out).
    shown.click ({ 371, 339 });
    shown.click ({ 213, 696 });
    shown.save ("Host-BandTab-generating");

    const juce::StringArray expected { "Band: Original", "Band: Melody", "Band: Bass", "Band: Motif", "Band: Drums" };
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedTrackTypes (*plugin) == expected; }))
        << savedTrackTypes (*plugin).joinIntoString (", ");
    drainWindowEvents (shown.window->getWindowHandle());
    shown.save ("Host-BandTab-five-tracks");

    // The rows are drawn: the first row's orange selection tint lies under its Sel column.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown.pixelAt ({ 466, 205 }).getARGB() != 0xff232323u; }));
}
#endif
