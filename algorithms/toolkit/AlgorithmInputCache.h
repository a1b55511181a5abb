#pragma once

#include "algorithms/toolkit/AlgorithmFileIO.h"

#include <cstring>
#include <optional>

/** Keeps the input AlgorithmFileIO::read() parsed last, for as long as it lives, on the thread
    that made it: a later read there of a file with the same bytes is answered with a copy of it
    instead of being parsed again.

    For an algorithm that hands one phrase to several parts of its own, each of which reads it (the
    band arranger's five parts, forty in a song): parsing a long phrase costs several times what
    copying it does. Reading is a function of the file's bytes alone, so a copy is what parsing
    would give. Only the last file is kept, and only while the object lives: nothing stays in memory
    once the run is over. Scopes nest; the innermost one serves. */
class AlgorithmInputCache
{
public:
    AlgorithmInputCache();
    ~AlgorithmInputCache();

    /** The innermost cache of this thread, or null when there is none. */
    static AlgorithmInputCache* active() noexcept;

    /** The input parsed from `bytes`, parsed by `parse` unless the last one had the same bytes. */
    template <typename Parse> AlgorithmFileIO::Input inputFor (const juce::MemoryBlock& bytes, Parse&& parse)
    {
        if (! last || ! sameBytes (last->bytes, bytes))
        {
            last.reset();
            auto input = parse();
            last = Entry { bytes, std::move (input) };
        }

        return last->input;
    }

private:
    // juce::MemoryBlock's own comparison hands memcmp the null data of two empty blocks.
    static bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    struct Entry
    {
        juce::MemoryBlock bytes;
        AlgorithmFileIO::Input input;
    };

    std::optional<Entry> last;
    AlgorithmInputCache* outer;

    JUCE_DECLARE_NON_COPYABLE (AlgorithmInputCache)
};
