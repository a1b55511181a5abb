#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One log line put together in a fixed buffer on the stack, so the audio thread can write its
    lines without touching the heap.

    Text, integers and doubles are appended with `<<`; numbers come out exactly as juce::String
    formats them (`juce::String (int)`, `juce::String (double, decimals)`), so a line built here
    reads the same as one built from juce::Strings. A line longer than the buffer is cut at the
    last whole character that fits. */
class LogLineBuilder
{
public:
    static constexpr int capacity = 512;

    /** A double with a fixed number of decimals, as `juce::String (value, decimals)` writes it
        (0 decimals: juce's general form, as `juce::String (value)`). */
    struct Fixed
    {
        double value;
        int decimals;
    };

    static constexpr Fixed fixed (double value, int decimals) noexcept { return { value, decimals }; }

    LogLineBuilder() noexcept = default;

    LogLineBuilder& operator<< (const char* text) noexcept;
    LogLineBuilder& operator<< (const juce::String& text) noexcept;
    LogLineBuilder& operator<< (int number) noexcept;
    LogLineBuilder& operator<< (juce::int64 number) noexcept;
    LogLineBuilder& operator<< (Fixed number) noexcept;

    /** The UTF-8 bytes of the line, without a terminating zero. */
    const char* data() const noexcept { return bytes.data(); }
    int size() const noexcept { return length; }

    bool wasTruncated() const noexcept { return truncated; }

    /** The line as a juce::String (allocates: not for the audio thread). */
    juce::String toString() const;

private:
    void append (const char* text, int numBytes) noexcept;

    std::array<char, (size_t) capacity> bytes {};
    int length = 0;
    bool truncated = false;
};
