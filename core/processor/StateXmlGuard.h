#pragma once

#include <juce_core/juce_core.h>

/** Decides whether the XML text of a saved state may be handed to JUCE's XML reader.

    JUCE 7's reader is not safe on hostile text: invalid UTF-8 makes it read past the end of its
    buffer, text after a processing instruction inside an element makes it loop forever while
    its memory grows, an unterminated character reference steps over the end, and deep nesting
    recurses without limit. A host hands us whatever bytes its project file holds, so the state
    text is checked first against the XML our own writer produces, and anything else is refused:

    - the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF);
    - an optional XML declaration, then one root element, with white space around them only;
    - elements hold attributes and child elements and white space, no text, comments,
      processing instructions, CDATA or document types, and close with their own name;
    - names are made of ASCII letters, digits and "_", "-", ":", ".";
    - attribute values are quoted, and "&" starts one of the five named entities or a decimal
      or hexadecimal reference to a character other than 0 or a surrogate;
    - elements nest at most maximumDepth deep.

    Every state this plug-in has written passes, so such states read exactly as before. */
class StateXmlGuard
{
public:
    StateXmlGuard() = delete;

    /** Deepest element nesting accepted; a state of ours is three deep. */
    static constexpr int maximumDepth = 32;

    /** Empty when `text` (numBytes bytes, no terminator needed) may be parsed; otherwise why not. */
    static juce::String findProblem (const char* text, size_t numBytes);
};
