/*
 * Exercises a ring-shaped queue of log lines and the logger behaviour that depends on threads
 * marked as realtime. The queue tests push lines straight into a queue and drain it themselves,
 * checking order, content, capacity and concurrent producers. The logger tests mark a short-lived
 * thread, let it log through the shared OVLogger instance and then look for the line in the log
 * file. They join that thread before reading, and get the line there by waiting for the background
 * writer, by an explicit flush, or by a later line from an unmarked thread.
 */
#include "SettingsTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/OVLogger.h"
#include "settings/RealtimeLogQueue.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
struct QueuedLine
{
    juce::int64 time;
    juce::String level, message;
};

// The callback receives its texts by reference, so each line is copied into the vector and can be
// compared after the queue has moved on.
std::vector<QueuedLine> popAll (RealtimeLogQueue& queue)
{
    std::vector<QueuedLine> lines;
    queue.popAll (
        [&lines] (juce::int64 time, const juce::String& level, const juce::String& message) {
            lines.push_back ({ time, level, message });
        });
    return lines;
}

// Replaces the whole "logging" group in the live document under the settings lock and stops short
// of save(). Memory then says DEBUG while no save has taken place, which is the state the debug
// gate test needs.
void setDebugLevelWithoutSaving()
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock sl (settings->getLock());
    // DynamicObject is reference counted: the juce::var made below takes ownership, so nothing
    // here deletes it.
    auto* logging = new juce::DynamicObject();
    logging->setProperty ("level", "DEBUG");
    settings->getConfigData().getDynamicObject()->setProperty ("logging", juce::var (logging));
}
} // namespace

TEST (RealtimeLogQueue, LinesComeOutInOrderWithTimeLevelAndTextUnchangedAcrossTheRingsEnd)
{
    RealtimeLogQueue queue (1000);
    int next = 0, expected = 0;

    // Many rounds of a few lines each wrap the small ring many times.
    for (int round = 0; round < 200; ++round)
    {
        // The length varies with next % 37, from 0 to 36 two-byte characters, so lines meet the
        // end of the ring at different offsets. A line cut or altered there would show up in the
        // multi-byte text or after the embedded newline. Each push must succeed because the
        // previous round was drained completely.
        for (int i = 0; i < 3; ++i, ++next)
            ASSERT_TRUE (queue.push (1000 + next, next % 2 == 0 ? "INFO" : "DEBUG",
                                     "line " + juce::String (next) + juce::String::repeatedString ("\xc3\xa9", next % 37) + "\nmore"));

        for (const auto& line : popAll (queue))
        {
            EXPECT_EQ (line.time, 1000 + expected);
            EXPECT_EQ (line.level, expected % 2 == 0 ? "INFO" : "DEBUG");
            EXPECT_EQ (line.message,
                       "line " + juce::String (expected) + juce::String::repeatedString ("\xc3\xa9", expected % 37) + "\nmore");
            ++expected;
        }
    }

    // The checks in the loop would also pass if popAll returned nothing, so the totals must match
    // as well.
    EXPECT_EQ (expected, next);
    EXPECT_TRUE (queue.isEmpty());
}

TEST (RealtimeLogQueue, ALineThatDoesNotFitIsDroppedAndCounted)
{
    RealtimeLogQueue queue (256);

    // 300 characters exceed the whole capacity of 256, so this push fails even on an empty queue.
    // Two lines of 100 then fit, while a third would bring the text alone to 300.
    EXPECT_FALSE (queue.push (1, "INFO", juce::String::repeatedString ("x", 300)));
    EXPECT_TRUE (queue.push (2, "INFO", juce::String::repeatedString ("y", 100)));
    EXPECT_TRUE (queue.push (3, "INFO", juce::String::repeatedString ("z", 100)));
    EXPECT_FALSE (queue.push (4, "INFO", juce::String::repeatedString ("w", 100))); // full

    EXPECT_EQ (queue.takeDroppedCount(), 2u);
    EXPECT_EQ (queue.takeDroppedCount(), 0u);

    const auto lines = popAll (queue);
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].time, 2);
    EXPECT_EQ (lines[1].time, 3);
}

TEST (RealtimeLogQueue, SeveralProducersNeverMixTheirLines)
{
    RealtimeLogQueue queue (1 << 16);
    std::atomic<bool> producing { true };
    std::vector<QueuedLine> received;

    std::thread reader (
        [&]
        {
            // Both conditions are needed: the flag keeps the reader going while the queue is empty
            // for a moment, and isEmpty() makes it fetch what is left after the producers have
            // finished.
            while (producing || ! queue.isEmpty())
            {
                auto lines = popAll (queue);
                received.insert (received.end(), lines.begin(), lines.end());
                std::this_thread::yield();
            }
        });

    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back (
            [&queue, p]
            {
                // 20000 lines of more than 40 characters cannot all fit in 65536, so a producer
                // may find the queue full. It retries the same line until it is accepted, which
                // keeps its own lines in order and the total exact.
                for (int i = 0; i < 5000; ++i)
                    while (! queue.push (
                        p, "INFO", juce::String (p) + ":" + juce::String (i) + ":" + juce::String::repeatedString (juce::String (p), 40)))
                        std::this_thread::yield();
            });

    for (auto& producer : producers)
        producer.join();
    // Cleared after the producers have joined, so the reader cannot see false while a line is
    // still to be pushed.
    producing = false;
    reader.join();

    ASSERT_EQ (received.size(), 20000u);
    // Lines of different producers may interleave, but those of one producer must keep their
    // order. The time field carries the producer's number and next[p] the index expected from it:
    // the first line of producer 2 must be "2:0:" followed by forty 2s.
    int next[4] = {};
    for (const auto& line : received)
    {
        const auto p = (int) line.time;
        ASSERT_TRUE (p >= 0 && p < 4);
        EXPECT_EQ (line.message,
                   juce::String (p) + ":" + juce::String (next[p]) + ":" + juce::String::repeatedString (juce::String (p), 40));
        ++next[p];
    }
}

//==============================================================================
TEST (RealtimeLogging, LinesOfAMarkedThreadReachTheFileInOrderThroughTheWriter)
{
    auto* logger = OVLogger::getInstance();
    logger->logInfo ("before the audio thread");

    std::thread audio (
        [logger]
        {
            const OVLogger::ScopedRealtimeContext realtime;
            EXPECT_TRUE (OVLogger::isRealtimeThread());
            for (int i = 0; i < 50; ++i)
                logger->logInfo ("block " + juce::String (i));
        });
    audio.join();
    EXPECT_FALSE (OVLogger::isRealtimeThread());

    // No flush by the test: the background writer alone drains the queue.
    ASSERT_TRUE (runMessageLoopUntil ([] { return logContains ("block 49"); }));

    // The blocks are compared at consecutive positions, so a foreign message between two of them
    // fails the test just as a swapped pair does.
    const auto messages = logMessages();
    const auto first = messages.indexOf ("block 0");
    ASSERT_GT (first, messages.indexOf ("before the audio thread"));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (messages[first + i], "block " + juce::String (i));
}

TEST (RealtimeLogging, AQueuedLineKeepsTheTimeOfTheCallAndGoesBeforeALaterLineOfAnotherThread)
{
    auto* logger = OVLogger::getInstance();
    logger->logInfo ("start");

    juce::int64 before = 0;
    std::thread audio (
        [logger, &before]
        {
            const OVLogger::ScopedRealtimeContext realtime;
            // Taken just before the call, so that the time in the file is compared with the moment
            // of logging and not with that of writing.
            before = juce::Time::currentTimeMillis();
            logger->logInfo ("queued");
        });
    audio.join();
    logger->logInfo ("direct");

    const auto messages = logMessages();
    ASSERT_GE (messages.indexOf ("queued"), 0);
    EXPECT_LT (messages.indexOf ("queued"), messages.indexOf ("direct"));

    for (const auto& line : juce::StringArray::fromLines (logFile().loadFileAsString()))
    {
        if (line.endsWith ("[INFO] queued"))
        {
            const auto when = juce::Time (before);
            // The line begins with hours and minutes padded to two digits, so five minutes past
            // nine is compared as "09:05".
            EXPECT_EQ (line.substring (0, 5), juce::String::formatted ("%02d:%02d", when.getHours(), when.getMinutes()));
        }
    }
}

TEST (RealtimeLogging, TheDebugGateOfAMarkedThreadUsesTheLevelOfTheLastSave)
{
    useInMemoryCredentials();
    auto* logger = OVLogger::getInstance();
    setDebugLevelWithoutSaving();

    auto logFromAudioThread = [logger] (const juce::String& message)
    {
        std::thread audio (
            [logger, message]
            {
                const OVLogger::ScopedRealtimeContext realtime;
                logger->logDebug (message);
            });
        audio.join();
        // Without this flush, a line still waiting in the queue would look the same as one
        // rejected by the gate.
        logger->flushQueuedLines();
    };

    logFromAudioThread ("not yet");
    EXPECT_FALSE (OVLogger::isDebugLevelSeen());
    SettingsManager::getInstance()->save();
    EXPECT_TRUE (OVLogger::isDebugLevelSeen());
    logFromAudioThread ("after the save");

    EXPECT_FALSE (logContains ("not yet"));
    EXPECT_TRUE (logContains ("after the save"));
}

TEST (RealtimeLogging, ALoggerFirstUsedByAMarkedThreadStartsItsFileLater)
{
    logFile().getParentDirectory().createDirectory();
    // Puts other text into the log file before the test touches the logger, whose first use here
    // comes from a marked thread. The header expected at the end must therefore have been written
    // after this point.
    logFile().replaceWithText (juce::String::repeatedString ("x", 100));

    std::thread audio (
        []
        {
            const OVLogger::ScopedRealtimeContext realtime;
            OVLogger::getInstance()->logInfo ("first of all");
        });
    audio.join();

    ASSERT_TRUE (runMessageLoopUntil ([] { return logContains ("first of all"); }));
    EXPECT_TRUE (logFile().loadFileAsString().contains ("Orvantis Plugin Log"));
}
