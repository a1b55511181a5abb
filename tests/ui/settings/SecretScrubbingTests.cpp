// The log scrub of the diagnostic archive: what it leaves of a text that quotes known secrets.
#include "ui/settings/SecretScrubbing.h"

#include <gtest/gtest.h>

namespace
{
struct StrikeCase
{
    const char* what;
    // In the nested case the shorter secret is listed first: replacing the secrets one after
    // another in that order would break up the longer one and leave its ends in the text.
    juce::StringArray secrets;
    std::string text;
    std::string expected;
};

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

TEST (SecretScrubbing, EveryOccurrenceOfEveryKnownSecretBecomesOneRedactionWhereverTheyOverlap)
{
    // Overlap decides how many marks appear. "abab abab" sits at offsets 0 and 5 of its text and
    // both share the middle "abab", so they merge into one mark. "first one" ends at offset 9,
    // exactly where "second one" begins, and merely touching keeps two marks.
    const StrikeCase cases[] = {
        { "one secret quoted many times",
          { "one quoted secret" },
          repeated ("a one quoted secret b\n", 20000),
          repeated ("a [redacted] b\n", 20000) },
        { "a secret inside a longer one",
          { "inner secret", "the inner secret and more" },
          "< the inner secret and more > inner secret",
          "< [redacted] > [redacted]" },
        { "two secrets that overlap", { "alpha beta gamma", "gamma delta epsilon" }, "[alpha beta gamma delta epsilon]", "[[redacted]]" },
        { "a secret overlapping itself", { "abab abab" }, "abab abab abab", "[redacted]" },
        { "two secrets side by side", { "first one", "second one" }, "first onesecond one", "[redacted][redacted]" },
        { "a secret beyond ASCII", { juce::String::fromUTF8 ("schlüssel geheim") }, "key=schlüssel geheim;", "key=[redacted];" },
        { "a secret shorter than eight bytes", { "seven b" }, "seven b stays", "seven b stays" },
        { "many secrets, none quoted", { "unquoted one", "unquoted two", "unquoted three" }, "nothing here", "nothing here" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SecretScrubbing::redactKeys (c.text, c.secrets), c.expected) << c.what;
}
