/*
 * Tests how output files get their names and how a name is claimed so that no two callers receive
 * the same one. createOutputFile is checked through split, which takes a finished name apart from
 * its end, because the time stamp and random part cannot be predicted. claimUnusedName is driven
 * directly with fixed stems, which makes the clashes repeatable. The later tests provoke clashes
 * by sheer number, from one thread and then from four, and last try a folder that does not exist.
 */
#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/OutputFileName.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace
{
// The folder has to exist before a name can be claimed in it. Creating it again does no harm, so
// every call may do so.
juce::File outputFolder()
{
    auto folder = orvantis::test::home().getChildFile ("out");
    folder.createDirectory();
    return folder;
}

/** The name without its time stamp and random part: "take_Riff_" + stamp + "_" + hex + ".mid"
    becomes prefix "take_Riff", extension ".mid". */
struct NameParts
{
    // stamp holds date and time with the underscore between them, and counter stays empty when the
    // first name was free.
    juce::String prefix, stamp, random, counter, extension;
};

// Works backwards because the prefix may hold underscores itself, as in "keep_these-chars_Riff".
// For "take_Riff_20260316_142305_a3f9_2.mid" the counter is "2", the random part "a3f9", the stamp
// "20260316_142305" and the prefix "take_Riff". The name must end in the given extension and hold
// at least a stamp and a random part.
NameParts split (const juce::String& name, const juce::String& extension)
{
    NameParts parts;
    parts.extension = extension;
    auto stem = name.dropLastCharacters (extension.length());

    auto tokens = juce::StringArray::fromTokens (stem, "_", {});
    // A counter "_2".."_9" follows the random part when the first name was taken.
    if (tokens.size() >= 5 && tokens[tokens.size() - 1].length() == 1 && tokens[tokens.size() - 1].containsOnly ("23456789"))
    {
        parts.counter = tokens[tokens.size() - 1];
        tokens.remove (tokens.size() - 1);
    }
    parts.random = tokens[tokens.size() - 1];
    parts.stamp = tokens[tokens.size() - 3] + "_" + tokens[tokens.size() - 2];
    // The stamp spans two tokens and the random part one; what is left is joined again with the
    // underscores it was split at.
    tokens.removeRange (tokens.size() - 3, 3);
    parts.prefix = tokens.joinIntoString ("_");
    return parts;
}

struct NamingCase
{
    const char* inputName;
    const char* tag;
    const char* suffix;
    const char* expectedPrefix;
    const char* expectedExtension;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const NamingCase& c, std::ostream* os) { *os << c.inputName; }

class OutputFileNaming : public ::testing::TestWithParam<NamingCase> {};
} // namespace

TEST_P (OutputFileNaming, BuildsTheNameFromBaseTagSuffixStampAndRandomPart)
{
    const auto& c = GetParam();
    // The input name goes through CharPointer_UTF8 because one case holds accented letters, and
    // juce::String expects plain ASCII from a bare char pointer.
    const auto file = BaseAlgorithm::createOutputFile (outputFolder(), juce::CharPointer_UTF8 (c.inputName), c.tag, c.suffix);

    EXPECT_EQ (file.getParentDirectory(), outputFolder());
    // split drops as many characters as the extension has, so a name with another ending would be
    // cut in the wrong place.
    ASSERT_TRUE (file.getFileName().endsWith (c.expectedExtension));

    const auto parts = split (file.getFileName(), c.expectedExtension);
    EXPECT_EQ (parts.prefix, juce::String (juce::CharPointer_UTF8 (c.expectedPrefix)));
    EXPECT_TRUE (parts.stamp.matchesWildcard ("????????_??????", false) && parts.stamp.removeCharacters ("_").containsOnly ("0123456789"))
        << parts.stamp;
    EXPECT_TRUE (parts.random.isNotEmpty() && parts.random.length() <= 4 && parts.random.containsOnly ("0123456789abcdef")) << parts.random;
    EXPECT_TRUE (parts.counter.isEmpty());
}

// The extension starts at the last dot, so "song.v2.midi" has the base "song.v2", which loses its
// dot in cleaning, and "endsindot." keeps a lone "." as its extension. A base with nothing left
// after cleaning becomes "output", and an empty suffix adds no underscore. No name generator is
// given, since these input names hold characters that test names may not contain.
INSTANTIATE_TEST_SUITE_P (
    Names, OutputFileNaming,
    ::testing::Values (
        NamingCase { "take.mid", "Riff", "", "take_Riff", ".mid" },
        NamingCase { "phrase.mid", "Band", "Melody", "phrase_Band_Melody", ".mid" },
        NamingCase { "abcdefghijklmnopqrstuvwxy.mid", "ChordGen", "", "abcdefghijklmnopqrst_ChordGen", ".mid" },
        NamingCase { "my take (2).mid", "Riff", "", "mytake2_Riff", ".mid" },
        NamingCase { "\xc3\xa9\xc3\xa0\xc3\xbc.mid", "Riff", "", "output_Riff", ".mid" },
        NamingCase { "noextension", "AcidBass", "", "noextension_AcidBass", ".mid" },
        NamingCase { "", "AcidBass", "", "output_AcidBass", ".mid" },
        NamingCase { "endsindot.", "Riff", "", "endsindot_Riff", "." },
        NamingCase { "song.v2.midi", "Riff", "x", "songv2_Riff_x", ".midi" },
        // The base is cut to 20 characters before it is cleaned, so it may end up shorter.
        NamingCase { "a b c d e f g h i j k l.mid", "Riff", "", "abcdefghij_Riff", ".mid" },
        NamingCase { "keep_these-chars.mid", "Riff", "", "keep_these-chars_Riff", ".mid" }));

TEST (OutputFileNamingClashes, TakesTheCountersInOrderThenAFreshRandomPart)
{
    const auto folder = outputFolder();
    juce::StringArray stems { "take_Riff_20260316_142305_a3f9", "take_Riff_20260316_142305_0b7" };
    // Counts how often a stem was requested. Setting it back to 0 makes the next claim start from
    // the first stem again.
    int asked = 0;
    const auto nextStem = [&] { return stems[asked++]; };

    ASSERT_TRUE (folder.getChildFile ("take_Riff_20260316_142305_a3f9.mid").create());
    EXPECT_EQ (OutputFileName::claimUnusedName (folder, nextStem, ".mid").getFileName(), "take_Riff_20260316_142305_a3f9_2.mid");

    // Each claim leaves a file behind, and that is what pushes the next round to the following
    // counter. Without it every round would return "_3".
    for (int counter = 3; counter <= 9; ++counter)
    {
        asked = 0;
        EXPECT_EQ (OutputFileName::claimUnusedName (folder, nextStem, ".mid").getFileName(),
                   "take_Riff_20260316_142305_a3f9_" + juce::String (counter) + ".mid");
    }

    // All nine names of the first stem are taken now: the next stem is asked for, never the
    // existing "_9" handed out.
    asked = 0;
    const auto file = OutputFileName::claimUnusedName (folder, nextStem, ".mid");
    EXPECT_EQ (file.getFileName(), "take_Riff_20260316_142305_0b7.mid");
    // One request for the exhausted stem and one for the fresh one.
    EXPECT_EQ (asked, 2);
    EXPECT_TRUE (file.existsAsFile());
}

// Takes the leading digits of the number written in hex without padding: 0xa3f9c2d1 gives "a3f9",
// while 0x0fff has only three digits to give. Zero still yields one digit, so the part is never
// empty.
TEST (OutputFileNamingClashes, RandomPartKeepsFourDigitsOrFewer)
{
    EXPECT_EQ (OutputFileName::randomPartOf (0xa3f9c2d1u), "a3f9");
    EXPECT_EQ (OutputFileName::randomPartOf (0x0fffu), "fff");
    EXPECT_EQ (OutputFileName::randomPartOf (0x1000u), "1000");
    EXPECT_EQ (OutputFileName::randomPartOf (0x5u), "5");
    EXPECT_EQ (OutputFileName::randomPartOf (0u), "0");
}

TEST (OutputFileNamingClashes, NeverReturnsANameThatAlreadyExisted)
{
    // Thousands of names in one folder within the same seconds: with four hex digits the random
    // parts repeat, so the counters and fresh draws are exercised.
    std::set<juce::String> seen;
    for (int i = 0; i < 3000; ++i)
    {
        const auto file = BaseAlgorithm::createOutputFile (outputFolder(), "take.mid", "Riff", "");
        // insert reports false in second when the name was already in the set, so the first repeat
        // ends the test and prints the name.
        ASSERT_TRUE (seen.insert (file.getFileName()).second) << file.getFileName();
    }

    const auto counters = std::count_if (seen.begin(), seen.end(), [] (const juce::String& name) { return split (name, ".mid").counter.isNotEmpty(); });
    EXPECT_GT (counters, 0) << "no clash happened, so the counters went untested";
}

TEST (OutputFileNamingClashes, TwoThreadsNeverGetTheSameName)
{
    constexpr int perThread = 400;
    std::mutex guard;
    std::vector<juce::String> names;

    const auto worker = [&]
    {
        // Names are gathered per thread and merged once at the end. Taking the lock around each
        // call would line the threads up and hide the very races this test is after.
        std::vector<juce::String> mine;
        for (int i = 0; i < perThread; ++i)
            mine.push_back (BaseAlgorithm::createOutputFile (outputFolder(), "take.mid", "Riff", "").getFullPathName());

        const std::lock_guard<std::mutex> lock (guard);
        names.insert (names.end(), mine.begin(), mine.end());
    };

    std::thread a (worker), b (worker), c (worker), d (worker);
    // All threads must be done before names is read below, since that happens without the lock.
    a.join(); b.join(); c.join(); d.join();

    const std::set<juce::String> distinct (names.begin(), names.end());
    EXPECT_EQ (distinct.size(), names.size());
    // Every name must also exist as a file, with no extras left by lost attempts: 4 * 400 = 1600.
    // The count holds only if the folder was empty at the start.
    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 4 * perThread);
}

// Creating the file fails here for a reason other than a clash, so trying more names would not
// help. The call still returns a usable name and creates neither the file nor the folder.
TEST (OutputFileNamingClashes, AnUnwritableFolderStillGetsAFreeName)
{
    const auto missing = orvantis::test::home().getChildFile ("does-not-exist");
    const auto file = BaseAlgorithm::createOutputFile (missing, "take.mid", "Riff", "");

    EXPECT_EQ (file.getParentDirectory(), missing);
    EXPECT_TRUE (file.getFileName().startsWith ("take_Riff_"));
    EXPECT_FALSE (file.exists());
}
