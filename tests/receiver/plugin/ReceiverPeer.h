#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::test
{
/** What a receiver process of the cross-process tests does, in a folder of the shared home:
    it builds a receiver processor, writes "slot-<index>" with its slot, "uuid-<index>" with its
    uuid, then runs a 512-sample block every `blockIntervalMs` and appends every block that
    carries MIDI to "played-<index>" as one line: "<block> <position>:<hex bytes> ...". A file
    "rename-<index>" renames it to its content; a file "stop" ends it. Returns the exit code. */
int runReceiverPeer (const juce::File& folder, int index, int blockIntervalMs = 5);

/** One block a receiver peer played, read back from its "played" file. */
struct PlayedBlock
{
    int block = 0;
    juce::Array<int> positions;
    juce::StringArray messages; ///< each message's bytes in hex, e.g. "90 3c 64"
};

juce::Array<PlayedBlock> readPlayedBlocks (const juce::File& folder, int index);
} // namespace orvantis::test
