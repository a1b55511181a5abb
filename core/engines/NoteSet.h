#pragma once

#include <array>
#include <cstdint>

/** A set of notes on the 16 MIDI channels (channel index 0 to 15, note 0 to 127), one bit each,
    so an engine that goes through the notes it holds at every loop end or stop visits only the
    ones there are rather than all 2048. Members are visited channel by channel, each channel's
    notes from the lowest up. */
class NoteSet
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    void add (int channelIndex, int note) noexcept { word (channelIndex, note) |= bit (note); }
    void remove (int channelIndex, int note) noexcept { word (channelIndex, note) &= ~bit (note); }
    bool contains (int channelIndex, int note) const noexcept { return (words[index (channelIndex, note)] & bit (note)) != 0; }

    bool isEmpty() const noexcept
    {
        std::uint64_t any = 0;
        for (const auto w : words)
            any |= w;
        return any == 0;
    }

    void clear() noexcept { words.fill (0); }

    /** Adds every member of `other`. */
    void addAll (const NoteSet& other) noexcept
    {
        for (size_t i = 0; i < words.size(); ++i)
            words[i] |= other.words[i];
    }

    /** Calls `visit (channelIndex, note)` for each member, channel by channel, notes ascending. */
    template <typename Visit> void forEach (Visit&& visit) const
    {
        for (size_t i = 0; i < words.size(); ++i)
            for (auto bits = words[i]; bits != 0; bits &= bits - 1)
                visit ((int) (i / wordsPerChannel), (int) (i % wordsPerChannel) * 64 + __builtin_ctzll (bits));
    }

private:
    static constexpr size_t wordsPerChannel = numNotes / 64;

    static size_t index (int channelIndex, int note) noexcept { return (size_t) channelIndex * wordsPerChannel + (size_t) (note >> 6); }
    static std::uint64_t bit (int note) noexcept { return std::uint64_t { 1 } << (note & 63); }
    std::uint64_t& word (int channelIndex, int note) noexcept { return words[index (channelIndex, note)]; }

    std::array<std::uint64_t, numChannels * wordsPerChannel> words {};
};
