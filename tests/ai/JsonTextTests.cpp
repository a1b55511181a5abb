/*
 * Covers the layer around the framework's JSON reader: input that reader would misread or overflow
 * on is refused before it gets there, values are turned into bounded integers, and raw bytes are
 * turned into text. A refused text comes back as a void value, so the tests tell accepted from
 * refused by isArray and isVoid.
 */
#include "ai/JsonText.h"

#include <gtest/gtest.h>

TEST (JsonTextTest, TextTheFrameworksReaderCannotTakeIsNoJson)
{
    // 18 digits are accepted and 19 refused.
    EXPECT_TRUE (JsonText::parse ("[123456789012345678]").isArray());
    EXPECT_TRUE (JsonText::parse ("[1234567890123456789]").isVoid()) << "19 digits overflow the reader";
    EXPECT_TRUE (JsonText::parse ("[-99999999999999999999.5]").isVoid());
    // Long fractions are allowed, and so are exponents of up to six digits here; the next line has
    // seven and is refused.
    EXPECT_TRUE (JsonText::parse ("[0.12345678901234567890123, 1e-123456, 2E+12345, 3.5e300]").isArray());
    EXPECT_TRUE (JsonText::parse ("[1e-1234567]").isVoid()) << "the exponent overflows the reader";
    EXPECT_TRUE (JsonText::parse ("[283648E -2147483648]").isVoid());
    EXPECT_TRUE (JsonText::parse ("[-.12345678901234567890123]").isVoid()) << "no digit before the point: read as a whole number";
    EXPECT_TRUE (JsonText::parse (R"(["12345678901234567890123"])").isArray()) << "digits in a text are only text";
    EXPECT_TRUE (JsonText::parse ("[-!147967293571421823]").isVoid()) << "the reader would take the ! for a digit";
    EXPECT_TRUE (JsonText::parse ("[-  5, 1e-5, -0.5]").isArray());
    EXPECT_TRUE (JsonText::parse (R"(['say "hi"', 12345678901234567890123])").isVoid()) << "a quote inside the other kind of quotes";

    // Nesting of exactly the maximum depth is still accepted.
    EXPECT_TRUE (JsonText::parse (juce::String::repeatedString ("[", JsonText::maximumDepth)
                                  + juce::String::repeatedString ("]", JsonText::maximumDepth))
                     .isArray());
    EXPECT_TRUE (JsonText::parse (juce::String::repeatedString ("[", 5000)).isVoid());
    // Brackets inside a string do not count as nesting, however many there are.
    EXPECT_TRUE (
        JsonText::parse (
            R"(["[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])")
            .isArray());
}

TEST (JsonTextTest, NumbersBecomeBoundedIntegers)
{
    // Fractions are cut towards zero, so -60.9 gives -60 and not -61.
    EXPECT_EQ (JsonText::toInt (juce::var (60.9)), 60);
    EXPECT_EQ (JsonText::toInt (juce::var (-60.9)), -60);
    EXPECT_EQ (JsonText::toInt (juce::var (1e300)), JsonText::maximumMagnitude);
    // Too large for 32 bits, so it stops at the bound instead of wrapping.
    EXPECT_EQ (JsonText::toInt (juce::var ((juce::int64) -5000000000)), -JsonText::maximumMagnitude);
    EXPECT_EQ (JsonText::toInt (juce::var (std::numeric_limits<double>::quiet_NaN())), 0);
    // Leading spaces and trailing words around a number in a text are ignored.
    EXPECT_EQ (JsonText::toInt (juce::var (" 64 beats")), 64);
    EXPECT_EQ (JsonText::toInt (juce::var ("-2147483648")), -JsonText::maximumMagnitude);
    EXPECT_EQ (JsonText::toInt (juce::var ("x")), 0);
    EXPECT_EQ (JsonText::toInt (juce::var (true)), 1);
    EXPECT_EQ (JsonText::toInt (juce::var()), 0);
}

TEST (JsonTextTest, ReplyBytesThatAreNoUtf8StillBecomeText)
{
    // The array has no terminating zero, so the decoder must go by the size it is given.
    const char bytes[] = { '{', '"', 'a', '"', ':', '"', (char) 0xff, (char) 0xfe, '"', '}' };
    EXPECT_EQ (JsonText::decode (bytes, sizeof (bytes)), "{\"a\":\"??\"}");
    EXPECT_EQ (JsonText::decode ("caf\xc3\xa9", 5), juce::String::fromUTF8 ("caf\xc3\xa9"));
    // The zero byte does not end the text; it becomes a question mark.
    EXPECT_EQ (JsonText::decode ("[1,\0 2]", 7), "[1,? 2]");
    // The literal is split so that "b" is not read as another hex digit of the escape. Each of the
    // three refused bytes gives its own question mark.
    EXPECT_EQ (JsonText::decode ("a\xe0\x84\x8d"
                                 "b",
                                 5),
               "a???b")
        << "an overlong form";
    EXPECT_EQ (JsonText::decode ("\xed\xa0\x80\xf4\x90\x80\x80", 7), "???????") << "a surrogate, a code point past U+10FFFF";
    // The first four bytes form one valid character and are kept; only the lone lead byte at the
    // end is replaced.
    EXPECT_EQ (JsonText::decode ("\xf0\x9f\x8e\xb9\xc3", 5), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9") + "?") << "cut short";
}
