#pragma once

#include <cstddef>

namespace orvantis
{
/** True when the bytes are well-formed UTF-8: no stray continuation bytes, no character cut short
    at the end, no overlong forms, no surrogates and nothing beyond U+10FFFF.

    JUCE's text classes trust their bytes: a juce::String made from invalid UTF-8 (a hand-edited
    file, a corrupt project) is walked past its end by the first loop over its characters. Bytes
    from outside are checked here before they become a juce::String. */
bool isValidUtf8 (const char* text, size_t numBytes) noexcept;
} // namespace orvantis
