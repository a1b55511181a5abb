/*
 * Drives the logger through OVLogger::getInstance() and then reads the log file back as text to
 * check what reached the disk. Tests that depend on the logger's start, such as the size check and
 * the fallback folder, prepare the disk before the first getInstance() call. The debug tests
 * change the "logging" group in the settings held in memory, under the settings lock, because the
 * logger reads its level from there. The last two tests let threads and then separate writer
 * processes share one log, and look for torn, lost or reordered lines.
 */
#include "SettingsTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

using namespace orvantis::test;

namespace
{
/** A file of exactly `size` bytes (sparse, so it costs no disk). */
void makeFileOfSize (const juce::File& file, juce::int64 size)
{
    // std::ofstream creates a file but no folders, so without this the open would fail when the
    // log folder is not there yet.
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    // Writing one byte at offset size - 1 sets the length: for 100 bytes the 'x' lands at offset
    // 99. The size must be at least 1.
    out.seekp (size - 1);
    out.put ('x');
}

juce::StringArray rawLogLines()
{
    // Empty tokens are kept, so text ending in a line feed gives one empty last element: "a\nb\n"
    // becomes "a", "b", "". With no quote characters passed, a quotation mark in a message cannot
    // join two lines.
    juce::StringArray lines;
    lines.addTokens (logFile().loadFileAsString(), "\n", {});
    return lines;
}

// Splits the line at a fixed column: a time such as "12:34:56.789" plus one blank takes 13
// characters, and the rest must equal the level and message exactly. A shorter line fails the time
// pattern.
bool isEntryLine (const juce::String& line, const juce::String& level, const juce::String& message)
{
    // Static, so the pattern is compiled once although the process test calls this for 1200 lines.
    static const std::regex timePrefix ("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} $");
    return std::regex_match (line.substring (0, 13).toStdString(), timePrefix)
        && line.substring (13) == "[" + level + "] " + message;
}

// Changes the configuration in memory and does not save it. The value replaces the whole group, so
// a test can also put something there that is not an object.
void setLoggingGroup (const juce::var& logging)
{
    auto* settings = SettingsManager::getInstance();
    // The logger's level check takes the same lock, possibly on another thread, so the group must
    // not be swapped without it.
    const juce::ScopedLock sl (settings->getLock());
    settings->getConfigData().getDynamicObject()->setProperty ("logging", logging);
}

juce::var levelGroup (const juce::var& level)
{
    auto* group = new juce::DynamicObject();
    group->setProperty ("level", level);
    // The var takes a counted reference to the new object, which is freed when the last var
    // holding it goes away.
    return juce::var (group);
}
} // namespace

struct SizeCase
{
    juce::int64 size;
    bool deleted;
};

// GoogleTest finds this by argument type and uses it to describe the parameter; otherwise it would
// print the struct's raw bytes.
void PrintTo (const SizeCase& sizeCase, std::ostream* out) { *out << sizeCase.size << " bytes"; }

class LoggerSizeCheck : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (LoggerSizeCheck, DeletesALogFileOverTenMebibytesWhenTheLoggerStarts)
{
    makeFileOfSize (logFile(), GetParam().size);

    // Nothing is logged here, because a written line would create the file again and hide the
    // deletion.
    OVLogger::getInstance();

    EXPECT_EQ (! logFile().exists(), GetParam().deleted);
}

// The limit is 10 * 1024 * 1024 = 10485760 bytes. A file of exactly that size stays, and one more
// byte gets it deleted.
INSTANTIATE_TEST_SUITE_P (Sizes, LoggerSizeCheck,
                          ::testing::Values (SizeCase { 10485761, true }, SizeCase { 10485760, false }, SizeCase { 100, false }));

TEST (Logger, AFolderNamedLikeTheLogIsNeverDeleted)
{
    logFile().createDirectory();
    logFile().getChildFile ("big.bin").replaceWithText (juce::String::repeatedString ("x", 1000));

    // A folder cannot be opened as a log file, so this call meets a failing write. It must return
    // normally and leave the folder and its content in place.
    OVLogger::getInstance()->logInfo ("dropped");

    EXPECT_TRUE (logFile().isDirectory());
    EXPECT_TRUE (logFile().getChildFile ("big.bin").existsAsFile());
}

TEST (Logger, TheFirstLineComesAfterTheStartHeaderAndTheSecondDoesNot)
{
    logFile().getParentDirectory().createDirectory();
    // The last argument keeps the line ending a plain line feed on each platform, so the earlier
    // text splits in the same way as the logger's own lines.
    logFile().replaceWithText ("earlier line\n", false, false, "\n");

    auto* logger = OVLogger::getInstance();
    logger->logInfo ("first");
    logger->logInfo ("second");

    const auto lines = rawLogLines();
    // One earlier line, five header lines (blank, stars, title, start time, blank), two entries
    // and the empty element after the last line feed make nine.
    ASSERT_EQ (lines.size(), 9) << logFile().loadFileAsString();
    EXPECT_EQ (lines[0], "earlier line");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], juce::String::repeatedString ("*", 58));
    EXPECT_EQ (lines[3], "Orvantis Plugin Log");
    // The day and the hour have no leading zero but minutes and seconds do, as in "5 Mar 2024
    // 9:05:07".
    EXPECT_TRUE (std::regex_match (lines[4].toStdString(),
                                   std::regex ("^Log started: [1-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                                               "([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$")))
        << lines[4];
    EXPECT_EQ (lines[5], "");
    EXPECT_TRUE (isEntryLine (lines[6], "INFO", "first")) << lines[6];
    EXPECT_TRUE (isEntryLine (lines[7], "INFO", "second")) << lines[7];
    EXPECT_EQ (lines[8], ""); // the file ends with a line feed
}

TEST (Logger, AnEmptyMessageGivesTheTimeAndLevelOnly)
{
    OVLogger::getInstance()->logInfo ({});

    const auto text = logFile().loadFileAsString();
    // The blank after the level stays even when no text follows it.
    EXPECT_TRUE (text.endsWith (" [INFO] \n")) << text;
    // The log uses plain line feeds on Windows too, which the line-splitting helper relies on.
    EXPECT_FALSE (text.contains ("\r"));
}

TEST (Logger, AMessageWithLineBreaksIsWrittenUnchanged)
{
    OVLogger::getInstance()->logInfo ("one\ntwo");

    // The second part gets no time or level of its own, so a raw line of the log is not always the
    // start of an entry.
    EXPECT_TRUE (logFile().loadFileAsString().endsWith ("[INFO] one\ntwo\n"));
}

struct LevelCase
{
    const char* name;
    juce::var logging; // void: no "logging" group at all
    bool writesDebugLines;
};

void PrintTo (const LevelCase& levelCase, std::ostream* out) { *out << levelCase.name; }

class LoggerDebugGate : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (LoggerDebugGate, WritesDebugLinesOnlyForTheLevelDebugInAnyCase)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    if (GetParam().logging.isVoid())
    {
        // The property is removed rather than set to a void value, since a key that is present
        // with no value would be a different case from a missing group.
        const juce::ScopedLock sl (settings->getLock());
        settings->getConfigData().getDynamicObject()->removeProperty ("logging");
    }
    else
    {
        setLoggingGroup (GetParam().logging);
    }

    OVLogger::getInstance()->logDebug ("debug line");

    EXPECT_EQ (logContains ("debug line"), GetParam().writesDebugLines);
}

// Case is ignored but blanks are not trimmed, so "DEBUG " does not count. A missing group, a group
// that is plain text and a group without a level all leave debug lines off.
INSTANTIATE_TEST_SUITE_P (Levels, LoggerDebugGate,
                          ::testing::Values (LevelCase { "lower", levelGroup ("debug"), true },
                                             LevelCase { "mixed", levelGroup ("Debug"), true },
                                             LevelCase { "upper", levelGroup ("DEBUG"), true },
                                             LevelCase { "trailingBlank", levelGroup ("DEBUG "), false },
                                             LevelCase { "info", levelGroup ("INFO"), false },
                                             LevelCase { "noGroup", juce::var(), false },
                                             LevelCase { "groupNotObject", juce::var ("DEBUG"), false },
                                             LevelCase { "noLevel", juce::var (new juce::DynamicObject()), false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Logger, ALevelChangeAppliesToTheNextDebugCall)
{
    useInMemoryCredentials();
    auto* logger = OVLogger::getInstance();

    // No level has been set yet, so this line also checks that the default settings keep debug
    // output off.
    logger->logDebug ("before");
    // The change is made in memory only, with no save and no new logger, so the following call can
    // pass only if the level is read afresh.
    setLoggingGroup (levelGroup ("DEBUG"));
    logger->logDebug ("after");
    setLoggingGroup (levelGroup ("INFO"));
    logger->logDebug ("again off");

    EXPECT_FALSE (logContains ("before"));
    EXPECT_TRUE (logContains ("after"));
    EXPECT_FALSE (logContains ("again off"));
}

TEST (Logger, ADebugCallMadeWhileAnotherThreadChecksTheLevelIsDropped)
{
    useInMemoryCredentials();
    setLoggingGroup (levelGroup ("DEBUG"));
    auto* settings = SettingsManager::getInstance();
    auto* logger = OVLogger::getInstance();

    // Declared outside the locked block so that it can be joined after the lock is released.
    // Joining inside would deadlock, as the thread needs that lock to finish.
    std::thread checking;
    {
        // The other thread's level check waits for the settings lock held here.
        const juce::ScopedLock sl (settings->getLock());
        checking = std::thread ([logger] { logger->logDebug ("from the checking thread"); });

        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        // Waits until the other thread has entered its level check, since the main call proves
        // nothing before that. The five-second deadline stops a failure from hanging the run.
        while (! logger->isCheckingLevel() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE (logger->isCheckingLevel());

        // This thread already owns the settings lock, and a juce::CriticalSection can be entered
        // again by its owner, so the lock does not hold the call up. It is dropped because a check
        // is already under way.
        logger->logDebug ("from the main thread");
    }
    // With the lock released, the waiting check reads DEBUG and the thread writes its line, so the
    // log is complete after the join.
    checking.join();

    EXPECT_TRUE (logContains ("from the checking thread"));
    EXPECT_FALSE (logContains ("from the main thread"));
}

TEST (Logger, ShutdownWritesItsLineAndTheNextLineStartsANewHeader)
{
    auto* logger = OVLogger::getInstance();
    logger->logInfo ("before shutdown");

    OVLogger::shutdown();
    OVLogger::shutdown(); // a second processor going away writes nothing more

    EXPECT_EQ (countLogMessages ("Orvantis shutting down"), 1);

    // Callers that still hold the logger keep a working one.
    logger->logInfo ("after shutdown");
    EXPECT_EQ (OVLogger::getInstance(), logger);

    const auto text = logFile().loadFileAsString();
    // In a new file the header's blank line and row of stars take indexes 0 and 1, which puts the
    // first title at 2.
    EXPECT_EQ (juce::StringArray::fromTokens (text, "\n", {}).indexOf ("Orvantis Plugin Log"), 2);
    const auto secondHeader = text.lastIndexOf ("Orvantis Plugin Log");
    // The positions must run first header, shutdown line, second header, later message. That shows
    // the new header comes from the call after the shutdown and not from the shutdown itself.
    EXPECT_GT (secondHeader, text.indexOf ("Orvantis shutting down"));
    EXPECT_GT (text.indexOf ("after shutdown"), secondHeader);
}

TEST (Logger, AFlushWithNothingQueuedAfterShutdownMakesNoFolder)
{
    auto* logger = OVLogger::getInstance();
    logger->logInfo ("before shutdown");
    OVLogger::shutdown();

    // What a run's cleanup does before the process ends and the writer flushes a last time.
    const auto folder = logFile().getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());

    // With an empty queue the flush must return before it prepares the log folder, or it would
    // bring back the folder that was just deleted.
    logger->flushQueuedLines();
    EXPECT_FALSE (folder.exists());
}

TEST (Logger, AfterShutdownTheSizeCheckRunsAgain)
{
    OVLogger::getInstance()->logInfo ("first logger");
    OVLogger::shutdown();

    // The file is enlarged after the shutdown, when the first logger's size check is already past,
    // so only a second check can notice it.
    makeFileOfSize (logFile(), OVLogger::maximumSizeAtStart + 1);
    OVLogger::getInstance()->logInfo ("second logger");

    // A header and one short entry fit well below 1000 bytes, so the oversized content must be
    // gone and not merely added to.
    EXPECT_LT (logFile().getSize(), 1000);
    EXPECT_TRUE (logContains ("second logger"));
}

TEST (Logger, AnUnwritableApplicationDataFolderSendsTheLogToAPrivateTemporaryFolder)
{
    // A file where the "orvantis" folder belongs.
    settingsFolder().replaceWithText ("in the way");

    OVLogger::getInstance()->logInfo ("still logged");

    const auto fallback = orvantis::platform::getPrivateTemporaryFolder ("orvantis").getChildFile ("logs").getChildFile ("Orvantis.log");
    EXPECT_EQ (OVLogger::getInstance()->getLogFile(), fallback);
    EXPECT_TRUE (fallback.loadFileAsString().contains ("[INFO] still logged"));
    // The blocking file must keep its text: the logger goes round it and neither deletes nor
    // overwrites it.
    EXPECT_EQ (settingsFolder().loadFileAsString(), "in the way");
}

TEST (Logger, LinesOfManyThreadsStayWhole)
{
    auto* logger = OVLogger::getInstance();
    std::vector<std::thread> threads;

    // The thread number is captured by value because the loop changes t while earlier threads are
    // still running.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([logger, t]
                              {
                                  for (int i = 0; i < 200; ++i)
                                      logger->logInfo ("thread " + juce::String (t) + " line " + juce::String (i) + " " + juce::String::repeatedString ("=", 200));
                              });
    for (auto& thread : threads)
        thread.join();

    int entries = 0;
    for (const auto& line : rawLogLines())
    {
        if (line.contains ("[INFO]"))
        {
            ++entries;
            // If two threads' writes were mixed, or one was cut short, some entry would not end in
            // its full run of 200 signs.
            EXPECT_TRUE (line.endsWith (juce::String::repeatedString ("=", 200))) << line;
        }
    }
    // Four threads with 200 lines each give 800 entries. The header lines carry no level and are
    // not counted.
    EXPECT_EQ (entries, 800);
}

//==============================================================================
// Lines from several processes

TEST (Logger, LinesOfSeveralProcessesNeverOverwriteEachOther)
{
    const juce::File writer (ORVANTIS_LOG_WRITER_EXECUTABLE);
    ASSERT_TRUE (writer.existsAsFile());

    constexpr int processes = 4, linesEach = 300;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    for (int p = 0; p < processes; ++p)
    {
        children.push_back (std::make_unique<juce::ChildProcess>());
        // The writer takes a name and a line count, for example "process2" and "300", and exits
        // with 2 if either is missing, which the exit code check below would show.
        ASSERT_TRUE (children.back()->start (juce::StringArray { writer.getFullPathName(), "process" + juce::String (p), juce::String (linesEach) }));
    }

    // All processes are started before the first wait, so that their writes overlap. The log is
    // read only after they have ended.
    for (auto& child : children)
    {
        EXPECT_TRUE (child->waitForProcessToFinish (EventDeadline::milliseconds));
        EXPECT_EQ (child->getExitCode(), 0u);
    }

    // Holds the next number expected from each process. A name not seen before starts at 0, which
    // is also the writer's first number.
    std::map<juce::String, int> nextLine;
    int headers = 0;

    for (const auto& line : rawLogLines())
    {
        if (line == "Orvantis Plugin Log")
            ++headers;

        if (! line.contains ("[INFO] "))
            continue;

        const auto message = line.fromFirstOccurrenceOf ("[INFO] ", false, false);
        const auto process = message.upToFirstOccurrenceOf (" ", false, false);
        const auto number = message.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();

        EXPECT_TRUE (isEntryLine (line, "INFO", message)) << line;
        EXPECT_TRUE (message.endsWith ("|end")) << line;
        EXPECT_EQ (number, nextLine[process]++) << line; // in order, none lost
    }

    EXPECT_EQ (headers, processes);
    // Catches a process that exited normally but left no entry, which the checks inside the loop
    // could not notice.
    EXPECT_EQ ((int) nextLine.size(), processes);
    for (const auto& [process, count] : nextLine)
        EXPECT_EQ (count, linesEach) << process;
}
