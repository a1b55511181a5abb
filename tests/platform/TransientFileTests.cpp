/*
 * Checks that writeTransientFile either gives the target exactly the new bytes or leaves what was
 * there, with no temporary file left in the folder. Each test starts from an emptied folder below
 * the test home, then compares the returned TransientWrite with the folder's listing and, where a
 * file should remain, its content.
 */
#include "helpers/TestHome.h"
#include "platform/SafeFiles.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
#endif

using orvantis::test::home;
using orvantis::TransientWrite;

namespace
{
juce::File freshFolder (const juce::String& name)
{
    const auto folder = home().getChildFile (name);
    // Emptied first, because the tests compare the folder's whole listing.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

TransientWrite writeText (const juce::File& target, const juce::String& text)
{
    // The byte count leaves out the closing zero, so the file holds the text alone.
    return orvantis::writeTransientFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** Every file of `folder`, hidden ones included. */
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    return names;
}
} // namespace

TEST (TransientFile, HoldsExactlyTheBytesWrittenAndLeavesNoTemporaryFileBeside)
{
    struct Case { const char* name; bool existed; juce::String before; juce::String text; };
    // The second case shrinks 48000 bytes to 5: writing over the old file without cutting it would
    // leave a stale tail.
    const Case cases[] = {
        { "new file", false, {}, "one short text" },
        { "longer file replaced", true, juce::String::repeatedString ("stale bytes ", 4000), "short" },
        { "empty claim filled", true, "", juce::String::repeatedString ("0123456789", 10000) },
        { "emptied", true, "something", "" },
    };

    for (const auto& c : cases)
    {
        const auto folder = freshFolder ("transient");
        const auto target = folder.getChildFile ("result.mid");
        if (c.existed)
        {
            ASSERT_TRUE (target.replaceWithText (c.before)) << c.name;
        }

        EXPECT_EQ (writeText (target, c.text), TransientWrite::written) << c.name;
        EXPECT_EQ (target.loadFileAsString(), c.text) << c.name;
        EXPECT_EQ (namesIn (folder), juce::StringArray ("result.mid")) << c.name;
    }
}

TEST (TransientFile, NoFolderToWriteInLeavesNothingAndSaysSo)
{
    const auto folder = freshFolder ("transient-blocked");
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));
    const auto inPlaceOfFile = folder.getChildFile ("a-folder");
    ASSERT_TRUE (inPlaceOfFile.createDirectory());

    // Three obstacles in turn: the parent folder is missing, the parent is a file, and the target
    // is itself a folder.
    EXPECT_EQ (writeText (folder.getChildFile ("missing/result.mid"), "text"), TransientWrite::notOpened);
    EXPECT_EQ (writeText (blocker.getChildFile ("result.mid"), "text"), TransientWrite::notOpened);
    EXPECT_EQ (writeText (inPlaceOfFile, "text"), TransientWrite::notOpened);

    EXPECT_TRUE (inPlaceOfFile.isDirectory());
    // Just the blocker and a-folder: the missing parent was not created either.
    EXPECT_EQ (namesIn (folder).size(), 2);
}

#if JUCE_LINUX || JUCE_MAC
TEST (TransientFile, AWriteCutShortLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const auto folder = freshFolder ("transient-limited");
    const auto kept = folder.getChildFile ("kept.mid");
    ASSERT_TRUE (kept.replaceWithText ("old"));

    // No file of this process may grow beyond 40 bytes while the writes run.
    std::signal (SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
    // process.
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Lowers the soft limit alone. An ordinary process can't raise a lowered hard limit again, so
    // the old value could not be restored.
    rlimit limit { 40, previous.rlim_max };
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);

    const auto tooLong = juce::String::repeatedString ("x", 1000);
    const auto newFile = writeText (folder.getChildFile ("new.mid"), tooLong);
    const auto replaced = writeText (kept, tooLong);

    // Restored before the checks, since a failure report going to a file would come under the same
    // limit.
    setrlimit (RLIMIT_FSIZE, &previous);

    EXPECT_EQ (newFile, TransientWrite::notWritten);
    EXPECT_EQ (replaced, TransientWrite::notWritten);
    EXPECT_EQ (kept.loadFileAsString(), "old");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("kept.mid"));
}
#endif
