#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace orvantis
{
/** True when the bytes are well-formed UTF-8: no stray continuation bytes, no character cut short
    at the end, no overlong forms, no surrogates and nothing beyond U+10FFFF.

    JUCE's text classes trust their bytes: a juce::String made from invalid UTF-8 (a hand-edited
    file, a corrupt project) is walked past its end by the first loop over its characters, and
    JUCE trusts the byte count of a sequence it has decoded, so a malformed one can make it write
    past a buffer. Bytes from outside are checked here before they become a juce::String. */
bool isValidUtf8 (const char* text, size_t numBytes) noexcept;

/** The bytes as text for when they must be read anyway (a service's reply): well-formed UTF-8
    is kept and every other byte, and a zero byte (which ends the text early for some readers
    and not for others), becomes "?". */
juce::String utf8WithInvalidBytesReplaced (const void* data, size_t numBytes);
} // namespace orvantis
