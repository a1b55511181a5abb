#include "algorithms/toolkit/AlgorithmInputCache.h"
#include "helpers/AlgorithmTestFiles.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
/** What a reader sees of an input: its outcome, resolution and every event. */
juce::StringArray describe (const AlgorithmFileIO::Input& input)
{
    juce::StringArray lines { input.error, juce::String (input.ticksPerQuarter) };

    for (int t = 0; t < input.midi.getNumTracks(); ++t)
        for (const auto* holder : *input.midi.getTrack (t))
            lines.add (juce::String (t) + " " + juce::String (holder->message.getTimeStamp()) + " "
                       + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize()));

    return lines;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

// The band arranger's parts read one phrase after another through a cache: each must see what it
// would have read without it, whatever the file held at that moment.
TEST (AlgorithmInputCache, EveryReadInsideAScopeGivesWhatAReadWithoutOneGives)
{
    const auto file = algorithms::writeInput (fourBarChordProgression(), "phrase.mid");
    juce::MemoryBlock chords, coarse, notMidi ("not a MIDI file", 15), empty;
    file.loadFileAsData (chords);
    algorithms::writeInput ({ { 40, 0.0, 2.0 }, { 43, 2.0, 2.0 } }, "coarse.mid", 2).loadFileAsData (coarse);

    // The same bytes twice, other bytes, a resolution that is rescaled, the first bytes again,
    // and files that cannot be parsed or opened, an empty one among them.
    const std::vector<const juce::MemoryBlock*> contents {
        &chords, &chords, &coarse, &coarse, &chords, &notMidi, &empty, &chords, nullptr
    };

    const auto fill = [&file, &empty] (const juce::MemoryBlock* bytes)
    {
        if (bytes == &empty)
        {
            file.deleteFile();
            ASSERT_TRUE (file.create());
        }
        else if (bytes != nullptr)
        {
            writeBytes (file, *bytes);
        }
        else
        {
            file.deleteFile();
        }
    };

    std::vector<juce::StringArray> uncached;
    for (const auto* bytes : contents)
    {
        fill (bytes);
        uncached.push_back (describe (AlgorithmFileIO::read (file)));
    }

    const AlgorithmInputCache cache;
    for (size_t i = 0; i < contents.size(); ++i)
    {
        fill (contents[i]);
        EXPECT_EQ (describe (AlgorithmFileIO::read (file)), uncached[i]) << i;
        EXPECT_EQ (describe (AlgorithmFileIO::read (file)), uncached[i]) << i;
    }
}

TEST (AlgorithmInputCache, AFileRewrittenWithinTheScopeIsReadAfresh)
{
    const auto file = algorithms::writeInput (fourBarChordProgression(), "phrase.mid");
    const auto before = describe (AlgorithmFileIO::read (file));

    const AlgorithmInputCache cache;
    EXPECT_EQ (describe (AlgorithmFileIO::read (file)), before);

    algorithms::writeInput ({ { 40, 0.0, 2.0 } }, "phrase.mid");
    const auto after = describe (AlgorithmFileIO::read (file));
    EXPECT_NE (after, before);

    {
        // An inner scope serves reads until it ends; then the outer one does again.
        const AlgorithmInputCache inner;
        EXPECT_EQ (AlgorithmInputCache::active(), &inner);
        EXPECT_EQ (describe (AlgorithmFileIO::read (file)), after);
    }

    EXPECT_EQ (AlgorithmInputCache::active(), &cache);
    EXPECT_EQ (describe (AlgorithmFileIO::read (file)), after);
}

TEST (AlgorithmInputCache, NoCacheServesOutsideAScopeOrOnAnotherThread)
{
    EXPECT_EQ (AlgorithmInputCache::active(), nullptr);

    const AlgorithmInputCache cache;
    const AlgorithmInputCache* seenElsewhere = &cache;
    std::thread other ([&] { seenElsewhere = AlgorithmInputCache::active(); });
    other.join();

    EXPECT_EQ (AlgorithmInputCache::active(), &cache);
    EXPECT_EQ (seenElsewhere, nullptr);
}
