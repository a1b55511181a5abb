/*
 * Checks three built plug-in bundles as a host meets them: the description of each, its buses and
 * MIDI flags once loaded, and the audio it returns over 50 blocks. One table holds the expected
 * values, and each test runs once per entry. The expected host id is computed from four-character
 * codes, so a changed code shows as a mismatch.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace orvantis::test;

namespace
{
struct BundleIdentity
{
    const char* label;
    juce::File (*bundle)();
    const char* name;
    const char* category;
    const char* pluginCode;
    bool isInstrument;
    // Zero also selects the silence check in the block test; another value selects the
    // pass-through check.
    int inputChannels;
};

// Puts the first character in the top byte: "Halv" gives 0x48616C76. Going through uint8 first
// keeps a negative char from spreading its sign into the higher bytes. The code must have at least
// four characters.
constexpr juce::uint32 fourCharCode (const char* code)
{
    return ((juce::uint32) (juce::uint8) code[0] << 24) | ((juce::uint32) (juce::uint8) code[1] << 16)
        | ((juce::uint32) (juce::uint8) code[2] << 8) | (juce::uint32) (juce::uint8) code[3];
}

/** The host's id of a plug-in built with manufacturer "Halv" and the given code. */
int expectedUniqueId (const char* pluginCode)
{
    const juce::uint32 words[] = { 0xABCDEF01u, 0x9182FAEBu, fourCharCode ("Halv"), fourCharCode (pluginCode) };
    // Unsigned, so the multiplication wraps modulo 2^32. Each earlier word is multiplied again at
    // every step, which makes the order of the words part of the id.
    juce::uint32 value = 0;
    for (auto word : words)
        value = value * 31 + word;
    return (int) value;
}

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the struct's
// raw bytes.
void PrintTo (const BundleIdentity& identity, std::ostream* out)
{
    *out << identity.label;
}

class BundleLoading : public ::testing::TestWithParam<BundleIdentity>
{
};

const BundleIdentity bundles[] = {
    { "Master", masterBundle, "Orvantis Master Instrument", "Instrument|Synth", "OvMi", true, 0 },
    { "ReceiverInstrument", receiverInstrumentBundle, "Orvantis Receiver Instrument", "Instrument|Synth", "OvRi", true, 0 },
    { "ReceiverFx", receiverFxBundle, "Orvantis Receiver", "Fx", "OvRr", false, 2 },
};
} // namespace

TEST_P (BundleLoading, DescribesItselfWithItsIdentity)
{
    const auto& expected = GetParam();
    const auto description = describeBundle (expected.bundle());
    ASSERT_NE (description, nullptr) << expected.bundle().getFullPathName();

    EXPECT_EQ (description->name, expected.name);
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->category, expected.category);
    EXPECT_EQ (description->isInstrument, expected.isInstrument);
    EXPECT_EQ (description->version, "1.1.6");
    EXPECT_EQ (description->uniqueId, expectedUniqueId (expected.pluginCode));
}

TEST_P (BundleLoading, HasOneStereoOutputAndMidiBothWays)
{
    const auto& expected = GetParam();
    auto plugin = loadBundle (expected.bundle());
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), expected.inputChannels);
    ASSERT_NE (plugin->getBus (false, 0), nullptr);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
}

/** A block's worth of a test signal on every channel, different per channel. */
void fillWithSignal (juce::AudioBuffer<float>& audio, int block)
{
    // The phase runs on between blocks: with 512 samples, block 2 starts at sample 1024. Channel 1
    // has twice the frequency of channel 0, so swapped channels or a stale block would show.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, 0.25f * std::sin (0.01f * (float) (block * audio.getNumSamples() + i) * (float) (channel + 1)));
}

// Compares bits, so 0.0 and -0.0 differ. The sizes come from the first buffer; the second must be
// at least as large.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Instruments put out silence whatever the buffer held; the effect receiver passes its input
// through bit for bit, so a synth before it is still heard.
TEST_P (BundleLoading, RunsBlocksWithMidiSilentOrPassingItsInputThrough)
{
    const auto& expected = GetParam();
    auto plugin = loadBundle (expected.bundle(), 44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    ManualPlayHead playHead;
    playHead.position.setBpm (120.0);
    playHead.position.setIsPlaying (true);
    plugin->setPlayHead (&playHead);

    // One buffer carries input and output, so it needs the larger count: two for an instrument
    // without inputs.
    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, 512);

    for (int block = 0; block < 50; ++block)
    {
        playHead.position.setTimeInSamples (block * 512);
        // At 120 BPM a beat lasts 22050 samples, so block 43 starts at 22016 / 22050, just before
        // beat 1.
        playHead.position.setPpqPosition (block * 512 / 22050.0);

        // Notes start in blocks 0, 10, 20 and so on and end five blocks later, at offsets inside
        // the block.
        juce::MidiBuffer midi;
        if (block % 10 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
        if (block % 10 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3);

        fillWithSignal (audio, block);
        // Copied first because processBlock overwrites the buffer in place.
        const auto input = audio;
        plugin->processBlock (audio, midi);
        if (expected.inputChannels == 0)
            EXPECT_EQ (audio.getMagnitude (0, 512), 0.0f);
        else
            EXPECT_TRUE (sameSamples (audio, input)) << "block " << block;
    }

    // The play head is declared after the plug-in and so is destroyed before it; clearing the
    // pointer keeps it from dangling.
    plugin->setPlayHead (nullptr);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (AllBundles, BundleLoading, ::testing::ValuesIn (bundles),
                          [] (const auto& info) { return std::string (info.param.label); });
