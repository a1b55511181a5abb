/*
 * Runs every stored seed file of a fuzz target through its entry function as an ordinary test, one
 * test per target.
 */
#include "AiFuzzEntries.h"

#include <gtest/gtest.h>

namespace
{
using Entry = bool (*) (const std::uint8_t*, std::size_t);

void replaySeeds (const char* target, Entry entry)
{
    const auto folder = juce::File (ORVANTIS_AI_FUZZ_CORPUS_DIR).getChildFile (target);
    const auto seeds = folder.findChildFiles (juce::File::findFiles, false);
    // Without this, an empty or missing folder would pass with nothing replayed.
    ASSERT_FALSE (seeds.isEmpty()) << folder.getFullPathName();

    for (const auto& seed : seeds)
    {
        // A fresh block for each seed, because loadFileAsData appends.
        juce::MemoryBlock data;
        seed.loadFileAsData (data);
        EXPECT_TRUE (entry (static_cast<const std::uint8_t*> (data.getData()), data.getSize())) << seed.getFileName();
    }
}
} // namespace

TEST (FuzzSeedReplayTest, AnswerParserSeedsGivePlayableMidi)
{
    replaySeeds ("AnswerParser", orvantis::fuzz::runAnswerParser);
}

TEST (FuzzSeedReplayTest, NoteListReaderSeedsGivePlayableMidi)
{
    replaySeeds ("NoteListReader", orvantis::fuzz::runNoteListReader);
}
