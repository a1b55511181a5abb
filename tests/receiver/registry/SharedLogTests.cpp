/*
 * Checks the log that several processes append to: its line format, its behaviour when the path
 * cannot be used, and its integrity under parallel writers. Lines go in through
 * OrvantisSharedLog::append and are read back from disk, since append itself reports nothing to
 * the caller.
 */
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/registry/OrvantisSharedLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvantis::test;

TEST (SharedLog, AppendsOneLineInTheSharedFormat)
{
    OrvantisSharedLog::append ("DEBUG", "x");
    OrvantisSharedLog::append ("INFO", "second line");

    const auto text = logFile().loadFileAsString();
    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    ASSERT_EQ (lines.size(), 2);

    // "hh:mm:ss.mmm [DEBUG] x" and a single line feed, no header.
    EXPECT_EQ (lines[0].length(), 22);
    // The 22 characters are 12 for the time, a space, 7 for "[DEBUG]", a space and the "x".
    EXPECT_TRUE (lines[0].substring (0, 12).containsOnly ("0123456789:."));
    EXPECT_EQ (lines[0][2], ':');
    EXPECT_EQ (lines[0][8], '.');
    EXPECT_TRUE (lines[0].endsWith (" [DEBUG] x"));
    EXPECT_TRUE (lines[1].endsWith (" [INFO] second line"));
    EXPECT_TRUE (text.endsWith ("second line\n"));
    EXPECT_FALSE (text.contains ("\r"));
}

TEST (SharedLog, ALogPathThatIsAFolderGetsNothingAndNoFailure)
{
    logFile().createDirectory();
    logFile().getChildFile ("keep").create();

    OrvantisSharedLog::append ("DEBUG", "lost");

    EXPECT_TRUE (logFile().isDirectory());
}

TEST (SharedLog, AnUnwritableSettingsFolderSendsLinesToAPrivateTemporaryFolder)
{
    // Permission bits do not stop the superuser, so the fallback would not be triggered.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into every folder";

    const auto config = home().getChildFile (".config");
    // Starting from a new folder matters: an existing subfolder would keep its own write
    // permission. Mode 0500 then lets the owner list and enter the folder but create nothing in
    // it.
    config.deleteRecursively();
    config.createDirectory();
    ::chmod (config.getFullPathName().toRawUTF8(), 0500);

    OrvantisSharedLog::append ("DEBUG", "to the fallback");
    // Asked while the folder still refuses writes, so that the answer is the fallback and not the
    // normal path.
    const auto fallback = OrvantisSharedLog::getLogFile();
    ::chmod (config.getFullPathName().toRawUTF8(), 0700);

    EXPECT_FALSE (fallback.isAChildOf (config));
    EXPECT_TRUE (fallback.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_EQ (fallback.getParentDirectory().getFileName(), "logs");
    EXPECT_TRUE (fallback.loadFileAsString().contains ("[DEBUG] to the fallback"));
}

TEST (SharedLog, LinesOfManyProcessesNeverSplitOrOverwriteEachOther)
{
    constexpr int processes = 6, linesEach = 300;
    const auto filler = juce::String::repeatedString ("abcdefghij", 30);
    std::vector<pid_t> children;

    for (int p = 0; p < processes; ++p)
    {
        const auto pid = ::fork();
        // The child leaves through _exit, so it neither goes on with the loop and the checks nor
        // runs the exit handlers inherited from the test program.
        if (pid == 0)
        {
            for (int i = 0; i < linesEach; ++i)
                OrvantisSharedLog::append ("DEBUG", "process " + juce::String (p) + " line " + juce::String (i) + " " + filler);
            ::_exit (0);
        }
        children.push_back (pid);
    }

    // The log is complete only after the children have ended, so the reading below must come after
    // this loop.
    for (auto pid : children)
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
    }

    const auto messages = logMessages();
    ASSERT_EQ (messages.size(), processes * linesEach);
    // Lines of different processes may alternate in any order, but those of one process must keep
    // theirs. The vector holds the line number expected next for each process.
    std::vector<int> next (processes, 0);

    for (const auto& message : messages)
    {
        const auto tokens = juce::StringArray::fromTokens (message, " ", {});
        // A whole message has five tokens: "process", its number, "line", its number and the
        // 300-character filler. A torn or merged line breaks this count, and the assertion stops
        // before the tokens are used as an index.
        ASSERT_EQ (tokens.size(), 5) << message;
        const auto p = tokens[1].getIntValue();
        EXPECT_EQ (tokens[3].getIntValue(), next[(size_t) p]++);
        EXPECT_EQ (tokens[4], filler);
    }
}
