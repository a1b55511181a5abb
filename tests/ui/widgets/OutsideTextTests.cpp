/*
 * Feeds strings with control characters, outer spaces or too many characters through one function
 * and compares what is left for display.
 */
#include "ui/widgets/OutsideText.h"

#include <gtest/gtest.h>

TEST (OutsideText, ControlCharactersGoAndTheLengthIsCapped)
{
    struct Case { juce::String in, out; int maxLength; };
    // Removing the escape byte leaves the printable [2J behind.
    const Case cases[] {
        { "2.0.1", "2.0.1", 32 },
        { "  2.0\r\n", "2.0", 32 },
        { "Bass\x1b[2J\x07 Synth", "Bass[2J Synth", 32 },
        { juce::String (juce::CharPointer_UTF8 ("Keys\xc2\x85 L\xc3\xa9on")), juce::String (juce::CharPointer_UTF8 ("Keys L\xc3\xa9on")), 32 },
        { "abcdefghij", "abcd", 4 },
        { "\t\n", "", 32 },
        { "x", "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OutsideText::forDisplay (c.in, c.maxLength), c.out) << c.in.toRawUTF8();
}
