/*
 * Checks how JSON text, JSON bytes and plain number text are read when they hold numbers too large
 * for their readers, broken syntax or broken UTF-8. By default an oversized number becomes void
 * and the rest of the document survives, while jsonFromReplies refuses the whole text. Tests of
 * accepted text mostly go through parsed(); several tests of refused text first put 5 into the
 * result, so that finding it void proves the parser cleared it.
 */
#include "platform/SafeJson.h"
#include "platform/SafeNumbers.h"

#include <gtest/gtest.h>

namespace
{
// Uses EXPECT because gtest's ASSERT macros return without a value and so can't stand in a
// function that returns one. After a failed parse the caller therefore goes on with whatever value
// was left.
juce::var parsed (const juce::String& text)
{
    juce::var value;
    EXPECT_TRUE (orvantis::parseJson (text, value).wasOk()) << text;
    return value;
}
} // namespace

TEST (SafeJson, IntegersBeyondSixtyFourBitsReadAsVoidAndTheRestSurvives)
{
    struct Case
    {
        const char* text;
    };
    // 9223372036854775808 is one above the 64-bit maximum. Its negative would just fit, yet it
    // reads as void too. -3000000000.5 fits a double with ease but lies below the 32-bit minimum
    // of -2147483648, which is the range that numbers with a fraction are held to.
    const Case cases[] = {
        { R"({"a": 99999999999999999999, "b": 7})" },
        { R"({"a": -99999999999999999999, "b": 7})" },
        { R"({"a": 9223372036854775808, "b": 7})" },
        { R"({"a": -9223372036854775808, "b": 7})" },
        { R"({"a": 123456789012345678901.5, "b": 7})" },
        { R"({"a": 100000000000000000000e-3, "b": 7})" },
        { R"({"a": 1e300, "b": 7})" },
        { R"({"a": -3000000000.5, "b": 7})" },
    };

    for (const auto& c : cases)
    {
        const auto value = parsed (c.text);
        // A missing key would read as void as well, so this shows that the key itself was kept.
        EXPECT_TRUE (value.hasProperty ("a")) << c.text;
        EXPECT_TRUE (value["a"].isVoid()) << c.text;
        EXPECT_EQ ((int) value["b"], 7) << c.text;
    }
}

TEST (SafeJson, NumbersEveryReaderCanHoldAreKept)
{
    // These sit at the edges of what is kept: the 64-bit maximum and its negative, and the 32-bit
    // maximum written with a fraction. The run of zeros is longer than any 64-bit number but
    // counts as 42, and digits inside a string are no number at all.
    const auto value = parsed (R"({"big": 9223372036854775807, "small": -9223372036854775807, "zeros": 000000000000000000000042,
                                   "fraction": 2147483647.0, "tempo": 97.5, "text": "99999999999999999999", "list": [1, 2.5, "x"]})");
    EXPECT_EQ ((juce::int64) value["big"], std::numeric_limits<juce::int64>::max());
    EXPECT_EQ ((juce::int64) value["small"], -std::numeric_limits<juce::int64>::max());
    EXPECT_EQ ((int) value["zeros"], 42);
    EXPECT_DOUBLE_EQ ((double) value["fraction"], 2147483647.0);
    EXPECT_DOUBLE_EQ ((double) value["tempo"], 97.5);
    EXPECT_EQ (value["text"].toString(), "99999999999999999999");
    EXPECT_EQ (value["list"].size(), 3);
}

TEST (SafeJson, NumbersInsideArraysAndNestedObjectsAreCheckedToo)
{
    const auto value = parsed (R"({"outer": {"list": [99999999999999999999, 1e40, 3], "inner": {"n": 1e40}}})");
    const auto& list = value["outer"]["list"];
    ASSERT_EQ (list.size(), 3);
    EXPECT_TRUE (list[0].isVoid());
    EXPECT_TRUE (list[1].isVoid());
    EXPECT_EQ ((int) list[2], 3);
    EXPECT_TRUE (value["outer"]["inner"]["n"].isVoid());
}

TEST (SafeJson, EscapedQuotesDoNotHideNumbersOrInventThem)
{
    // The string ends in an escaped backslash, so the quote after it closes the string. A scan
    // that took that quote for an escaped one would still be inside the string at "b" and miss its
    // number.
    const auto value = parsed (R"({"a": "say \"99999999999999999999\" \\", "b": 99999999999999999999})");
    EXPECT_EQ (value["a"].toString(), "say \"99999999999999999999\" \\");
    EXPECT_TRUE (value["b"].isVoid());
}

TEST (SafeJson, TextNestedBeyondTheLimitFailsInsteadOfRecursing)
{
    // One bracket more than the limit; the text below with exactly maximumJsonDepth brackets must
    // pass, so the limit itself is allowed.
    const auto deep = juce::String::repeatedString ("[", orvantis::maximumJsonDepth + 1)
        + juce::String::repeatedString ("]", orvantis::maximumJsonDepth + 1);
    juce::var value (5);
    EXPECT_TRUE (orvantis::parseJson (deep, value).failed());
    EXPECT_TRUE (value.isVoid());

    const auto allowed =
        juce::String::repeatedString ("[", orvantis::maximumJsonDepth) + juce::String::repeatedString ("]", orvantis::maximumJsonDepth);
    EXPECT_TRUE (orvantis::parseJson (allowed, value).wasOk());
}

TEST (SafeJson, InvalidJsonFailsAsBefore)
{
    juce::var value;
    EXPECT_TRUE (orvantis::parseJson ("{\"a\": ", value).failed());
    // This overload returns the value instead of a result, so a failure shows as void.
    EXPECT_TRUE (orvantis::parseJson ("not json").isVoid());
}

TEST (SafeJson, FileBytesMustBeUtf8AndMayStartWithAByteOrderMark)
{
    juce::var value;
    const char withMark[] = "\xef\xbb\xbf{\"a\": 1}";
    // The size leaves out the literal's closing zero byte, which would make the text fail like the
    // last case below.
    ASSERT_TRUE (orvantis::parseJsonBytes (withMark, sizeof (withMark) - 1, value).wasOk());
    EXPECT_EQ ((int) value["a"], 1);

    // In turn: a byte that UTF-8 never uses, a three-byte character cut after two bytes, a lone
    // lead byte after the document, and a zero byte after it. std::string carries its length, so
    // that last byte reaches the parser.
    for (const std::string& bytes : { std::string ("{\"a\": \"\xff\"}"), std::string ("{\"a\": \"\xe2\x82\"}"),
                                      std::string ("{\"a\": 1}\xf0"), std::string ("{\"a\": 1}") + '\0' })
    {
        value = juce::var (5);
        EXPECT_TRUE (orvantis::parseJsonBytes (bytes.data(), bytes.size(), value).failed()) << bytes;
        EXPECT_TRUE (value.isVoid());
    }
}

TEST (SafeJson, ExponentsOfManyDigitsReadAsVoidInJsonAndAsTheirLimitInText)
{
    // "b" is void although its value is all but zero: an exponent this long is not rounded to 0
    // here, as readDouble does below.
    const auto value = parsed (R"({"a": 1e4444444444, "b": 2.5e-99999999999, "c": 1.5e300, "d": 7})");
    EXPECT_TRUE (value["a"].isVoid());
    EXPECT_TRUE (value["b"].isVoid());
    EXPECT_TRUE (value["c"].isVoid()); // beyond what a 32-bit reader can hold
    EXPECT_EQ ((int) value["d"], 7);

    // An exponent too large gives infinity with the number's sign, one too small gives 0. Leading
    // zeros in the exponent don't matter: the second text still means 12345, far beyond a double's
    // limit of about 308.
    EXPECT_EQ (orvantis::readDouble ("1e4444444444"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (orvantis::readDouble ("  -3.5E+0000000000000012345"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (orvantis::readDouble ("2e-4444444444"), 0.0);
    // A zero stays zero whatever its exponent, so this must not become infinity.
    EXPECT_EQ (orvantis::readDouble ("0e4444444444"), 0.0);
    EXPECT_EQ (orvantis::readDouble ("97.5"), 97.5);
    // Reading stops at the first character that can't belong to the number: 1.0 times 10 to the
    // power 3 is 1000, and the "x" is ignored. Text with no number at the start gives 0.
    EXPECT_EQ (orvantis::readDouble ("1.0e+0003x"), 1000.0);
    EXPECT_EQ (orvantis::readDouble ("abc"), 0.0);
}

// Each of these once reached JUCE's reader and overflowed its 64-bit integer: it took the "!" for
// a digit, skipped the space after the minus while the scan did not, or saw the '"' inside
// single quotes as the start of a string that hid the number.
TEST (SafeJson, WhatTheReaderWouldOverflowOnNeverReachesIt)
{
    struct Case
    {
        const char* text;
        int sizeFromFiles; // 0: it fails to parse; else its element 1 reads as void
    };
    const Case cases[] = {
        { "[-!147967293571421823]", 0 },
        { "[7, -!147967293571421823]", 0 },
        { "[7, - 99999999999999999999]", 2 },
        { "[7, -\n\t 9223372036854775808.5]", 2 },
        { R"(['say "hi', 99999999999999999999, '"'])", 3 },
        { R"(["it's", 99999999999999999999, "'"])", 3 },
        { "[7, -", 0 },
        { "[7, - ", 0 },
        { "[7, -.5]", 0 },
    };

    for (const auto& c : cases)
    {
        juce::var value (5);
        const auto result = orvantis::parseJson (c.text, value);
        // The expected size doubles as the expected outcome: 0 stands for a refused text.
        EXPECT_EQ (result.wasOk(), c.sizeFromFiles > 0) << c.text;
        if (c.sizeFromFiles > 0)
        {
            ASSERT_EQ (value.size(), c.sizeFromFiles) << c.text;
            EXPECT_TRUE (value[1].isVoid()) << c.text;
        }
        else
            EXPECT_TRUE (value.isVoid()) << c.text;

        // The first parse may have left the value void already, so it is set again before the
        // stricter mode is tried.
        value = juce::var (5);
        EXPECT_TRUE (orvantis::parseJson (c.text, value, orvantis::jsonFromReplies).failed()) << c.text;
        EXPECT_TRUE (value.isVoid()) << c.text;
    }

    // Text in either kind of quotes still reads as text, numbers after it as numbers.
    const auto mixed = parsed (R"(['say "hi"', "it's", - 5, 12])");
    ASSERT_EQ (mixed.size(), 4);
    EXPECT_EQ (mixed[0].toString(), "say \"hi\"");
    EXPECT_EQ (mixed[1].toString(), "it's");
    EXPECT_EQ ((int) mixed[2], -5);
    EXPECT_EQ ((int) mixed[3], 12);
}

TEST (SafeJson, RepliesTakeOnlyNumbersOfEighteenWholeDigitsAndKeepTheirFractions)
{
    juce::var value;
    // 999999999999999999 has eighteen digits, the most a reply may use. 3.5e300 is kept here
    // although the default mode reads such a number as void, and 1e-123456 is too small for a
    // double and becomes 0.
    ASSERT_TRUE (orvantis::parseJson ("[999999999999999999, 0001, 3.5e300, 1e-123456]", value, orvantis::jsonFromReplies).wasOk());
    EXPECT_EQ ((juce::int64) value[0], 999999999999999999);
    EXPECT_EQ ((int) value[1], 1);
    EXPECT_DOUBLE_EQ ((double) value[2], 3.5e300);
    EXPECT_EQ ((double) value[3], 0.0);

    // Nineteen digits still fit in 64 bits, but a reply is refused for them.
    EXPECT_TRUE (orvantis::parseJson ("[1000000000000000000]", value, orvantis::jsonFromReplies).failed());
    EXPECT_TRUE (orvantis::parseJson ("[1000000000000000000]", value).wasOk()) << "files take all 64 bits";
}

TEST (SafeJson, AMinusSignWithoutADigitAfterItNeverReachesTheReader)
{
    // JUCE would take the "." for a digit and overflow on the run after it: the text is refused.
    juce::var value (5);
    EXPECT_TRUE (orvantis::parseJson (R"({"a": -.5555555555555555555555555555, "b": - 7, "c": 3})", value).failed());
    EXPECT_TRUE (value.isVoid());

    // The same "b" and "c" pass without "a", so it was the "-." that had the text refused.
    const auto spaced = parsed (R"({"b": - 7, "c": 3})");
    EXPECT_EQ ((int) spaced["b"], -7); // JUCE takes white space after the sign
    EXPECT_EQ ((int) spaced["c"], 3);
}

TEST (SafeJson, ACharacterBeyondTheBasicPlaneSurvivesASaveAndALoad)
{
    const auto name = juce::String::fromUTF8 ("Bass \xf0\x9f\x8e\xb8");
    juce::Array<juce::var> list;
    list.add (name);
    const auto text = juce::JSON::toString (juce::var (list));

    const auto back = parsed (text);
    ASSERT_EQ (back.size(), 1);
    EXPECT_EQ (back[0].toString(), name);
    // Half a pair on its own becomes the replacement character U+FFFD, and the text after it is
    // kept.
    EXPECT_EQ (parsed (R"(["\ud83c x"])")[0].toString(), juce::String::fromUTF8 ("\xef\xbf\xbd x"));
}
