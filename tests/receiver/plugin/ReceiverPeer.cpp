/*
 * Runs one receiver processor in a loop, talking to the test through small files in a shared
 * folder, and reads its log of played MIDI back. The loop renders a block, logs any MIDI in it,
 * applies a pending rename and publishes the slot, until the stop file appears. describeBlock and
 * readPlayedBlocks are the two ends of one line format and have to change together.
 */
#include "ReceiverPeer.h"

#include "receiver/plugin/ReceiverProcessor.h"

namespace orvantis::test
{
namespace
{
juce::String describeBlock (int block, const juce::MidiBuffer& midi)
{
    juce::String line (block);
    // Group size 0 keeps the hex digits of a message together, because a space is what separates
    // messages: a note-on at sample 5 becomes " 5:903c64".
    for (const auto m : midi)
        line << " " << m.samplePosition << ":" << juce::String::toHexString (m.data, m.numBytes, 0);
    return line + "\n";
}
} // namespace

int runReceiverPeer (const juce::File& folder, int index, int blockIntervalMs)
{
    const auto suffix = "-" + juce::String (index);
    OrvantisReceiverProcessor receiver ("Orvantis Receiver");
    receiver.prepareToPlay (44100.0, 512);

    folder.getChildFile ("uuid" + suffix).replaceWithText (receiver.getUuid());
    folder.getChildFile ("slot" + suffix).replaceWithText (juce::String (receiver.getCurrentSlot()));

    juce::FileOutputStream played (folder.getChildFile ("played" + suffix));
    if (! played.openedOk())
        return 4;

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    const auto rename = folder.getChildFile ("rename" + suffix);
    const auto stop = folder.getChildFile ("stop");

    for (int block = 0; ! stop.exists(); ++block)
    {
        midi.clear();
        receiver.processBlock (audio, midi);

        if (! midi.isEmpty())
        {
            played << describeBlock (block, midi);
            // Flushed at once, so another process can read the line while this one is still
            // running.
            played.flush();
        }

        if (rename.existsAsFile())
        {
            receiver.setDisplayName (rename.loadFileAsString());
            rename.deleteFile();
        }

        // The slot can change while the loop runs, so the file is refreshed after each block.
        folder.getChildFile ("slot" + suffix).replaceWithText (juce::String (receiver.getCurrentSlot()));
        juce::Thread::sleep (blockIntervalMs);
    }

    receiver.releaseResources();
    return 0;
}

juce::Array<PlayedBlock> readPlayedBlocks (const juce::File& folder, int index)
{
    juce::Array<PlayedBlock> blocks;

    for (const auto& line : juce::StringArray::fromLines (folder.getChildFile ("played-" + juce::String (index)).loadFileAsString()))
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", {});
        if (tokens.isEmpty())
            continue;

        PlayedBlock block;
        block.block = tokens[0].getIntValue();

        for (int i = 1; i < tokens.size(); ++i)
        {
            block.positions.add (tokens[i].upToFirstOccurrenceOf (":", false, false).getIntValue());
            const auto hex = tokens[i].fromFirstOccurrenceOf (":", false, false);
            juce::StringArray bytes;
            // Turns "903c64" into "90 3c 64"; an odd digit at the end would be dropped.
            for (int b = 0; b + 1 < hex.length(); b += 2)
                bytes.add (hex.substring (b, b + 2));
            block.messages.add (bytes.joinIntoString (" "));
        }

        blocks.add (block);
    }

    return blocks;
}
} // namespace orvantis::test
