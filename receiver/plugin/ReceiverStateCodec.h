#pragma once

#include <juce_core/juce_core.h>

/** A receiver's saved state: its display name and then its uuid, each as UTF-8 bytes followed by
    one zero byte, nothing else. */
namespace ReceiverStateCodec
{
struct State
{
    juce::String displayName;
    juce::String uuid; ///< trimmed; empty when the state holds no second string
};

/** Appends the state to `destination`. */
void append (juce::MemoryBlock& destination, const juce::String& displayName, const juce::String& uuid);

/** Reads a state: the first string (up to its zero byte, or to the end when it has none) and,
    when bytes remain, the second. Bytes that are not valid UTF-8 are left out. */
State read (const void* data, int sizeInBytes);
} // namespace ReceiverStateCodec
