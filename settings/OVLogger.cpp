/*
 * Writes log entries to the file directly from ordinary threads, and by way of realtimeLines from
 * threads marked real-time; a writer thread empties that queue. Both routes meet in appendEntry,
 * which runs with lock held and puts the start header first when it is due. startLogIfNeeded picks
 * the file and sets started, and shutdown clears it so that the next entry begins a new log. Where
 * both are needed, instanceMutex is taken before lock, and logDebug gives up its hold on the
 * settings lock before it takes lock.
 */
#include "settings/OVLogger.h"

#include "platform/CurrentProcess.h"
#include "platform/LogFile.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFiles.h"
#include "platform/UserFolders.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"

namespace
{
std::atomic<OVLogger*> loggerInstance { nullptr };
// Stays false until a settings document has been looked at, so debug lines of real-time threads
// are skipped until then.
std::atomic<bool> debugLevelSeen { false };
thread_local bool realtimeThread = false;

std::mutex& instanceMutex()
{
    // A function-local static is built on first use, so the mutex is ready even for a call made
    // while other static objects are still being constructed.
    static std::mutex mutex;
    return mutex;
}

constexpr int writerIntervalMs = 20;

// Made once, so a log call of the audio thread builds no text.
const juce::String& infoLevel()
{
    static const juce::String level ("INFO");
    return level;
}

const juce::String& debugLevel()
{
    static const juce::String level ("DEBUG");
    return level;
}

// Hours are not padded but minutes and seconds are: 7 minutes and 3 seconds past nine gives
// "9:07:03".
juce::String headerDateText (juce::Time now)
{
    return juce::String (now.getDayOfMonth()) + " " + juce::Time::getMonthName (now.getMonth(), true) + " " + juce::String (now.getYear())
        + " " + juce::String (now.getHours()) + ":" + juce::String (now.getMinutes()).paddedLeft ('0', 2) + ":"
        + juce::String (now.getSeconds()).paddedLeft ('0', 2);
}
} // namespace

/** Stops the background writer when the process or the plug-in module ends, after it wrote
    every queued line. The logger itself is never destroyed, so a late caller still finds it. */
struct OVLoggerLifetime
{
    ~OVLoggerLifetime()
    {
        if (auto* logger = loggerInstance.load())
            logger->stopWriter();
    }
};

static OVLoggerLifetime loggerLifetime;

//==============================================================================
bool& OVLogger::realtimeMark() noexcept
{
    return realtimeThread;
}

bool OVLogger::isRealtimeThread() noexcept
{
    return realtimeThread;
}

//==============================================================================
OVLogger::OVLogger() : writerProcessId (orvantis::platform::getCurrentProcessId()), writer ([this] { runWriter(); }) {}

OVLogger* OVLogger::getInstance()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees a fully built logger. The second load under the mutex keeps two first callers from
    // creating two loggers.
    auto* logger = loggerInstance.load (std::memory_order_acquire);

    if (logger == nullptr)
    {
        const std::lock_guard<std::mutex> guard (instanceMutex());
        logger = loggerInstance.load();

        if (logger == nullptr)
        {
            logger = new OVLogger();
            loggerInstance.store (logger, std::memory_order_release);
        }
    }

    // The file is chosen and checked at creation; a real-time thread leaves that to the writer.
    if (! logger->started.load() && ! isRealtimeThread())
    {
        const juce::ScopedLock sl (logger->lock);
        logger->startLogIfNeeded();
    }

    return logger;
}

void OVLogger::startLogIfNeeded()
{
    if (started.load())
        return;

    chooseLogFile();
    headerWritten = false;
    started = true;
}

// Prefers the shared configuration folder and falls back to a private temporary one. If neither
// can be had, logFile still names the configuration path, and later appends try it again.
void OVLogger::chooseLogFile()
{
    auto folder = orvantis::platform::getConfigFolder().getChildFile ("orvantis").getChildFile ("logs");

    if (! orvantis::makeFolder (folder))
    {
        const auto privateFolder = orvantis::platform::getPrivateTemporaryFolder ("orvantis");
        if (privateFolder != juce::File())
        {
            folder = privateFolder.getChildFile ("logs");
            orvantis::makeFolder (folder);
        }
    }

    logFile = folder.getChildFile ("Orvantis.log");

    // The size is looked at only when a log starts, so the file may grow past the limit while in
    // use. A file of exactly the limit is kept.
    if (logFile.existsAsFile() && logFile.getSize() > maximumSizeAtStart)
        logFile.deleteFile();
}

juce::File OVLogger::getLogFile() const
{
    const juce::ScopedLock sl (lock);
    return logFile;
}

//==============================================================================
void OVLogger::logInfo (const juce::String& message)
{
    writeLog (infoLevel(), message);
}

bool OVLogger::isDebugLevel (const juce::var& configData)
{
    // A document without the setting counts as "INFO", so debug lines are off by default.
    juce::String level ("INFO");

    if (const auto* value = SettingsTree::find (configData, { "logging", "level" }))
        level = value->toString();

    return level.toUpperCase() == "DEBUG";
}

bool OVLogger::isDebugLevelSeen() noexcept
{
    return debugLevelSeen.load (std::memory_order_relaxed);
}

void OVLogger::noteLevelSetting (const juce::var& configData)
{
    debugLevelSeen.store (isDebugLevel (configData));
}

bool OVLogger::shouldWriteDebug()
{
    if (isRealtimeThread())
        return isDebugLevelSeen();

    // Reading the settings may itself lead to a debug call. That nested call finds the flag set
    // and returns false here instead of recursing; a call from another thread in the meantime is
    // turned away the same way.
    bool expected = false;
    if (! levelCheckBusy.compare_exchange_strong (expected, true))
        return false;

    bool debug = false;
    {
        auto* settings = SettingsManager::getInstance();
        const juce::ScopedLock sl (settings->getLock());
        debug = isDebugLevel (settings->getConfigData());
        debugLevelSeen.store (debug);
    }

    levelCheckBusy.store (false);
    return debug;
}

void OVLogger::logDebug (const juce::String& message)
{
    if (shouldWriteDebug())
        writeLog (debugLevel(), message);
}

void OVLogger::logInfo (const char* messageUtf8, int numBytes)
{
    writeLogBytes (infoLevel(), messageUtf8, numBytes);
}

void OVLogger::logDebug (const char* messageUtf8, int numBytes)
{
    if (shouldWriteDebug())
        writeLogBytes (debugLevel(), messageUtf8, numBytes);
}

bool OVLogger::isDebugEnabled() noexcept
{
    // Off the audio thread the logger's own gate decides; on it, the level its queue would see.
    return ! isRealtimeThread() || isDebugLevelSeen();
}

void OVLogger::writeLogBytes (const juce::String& level, const char* messageUtf8, int numBytes)
{
    if (isRealtimeThread())
    {
        realtimeLines.push (juce::Time::currentTimeMillis(), level, messageUtf8, numBytes);
        return;
    }

    writeLog (level, juce::String::fromUTF8 (messageUtf8, numBytes));
}

void OVLogger::writeLog (const juce::String& level, const juce::String& message)
{
    // Taken before the lock, so the entry carries the time of the call and not the time the wait
    // ended.
    const auto now = juce::Time::currentTimeMillis();

    if (isRealtimeThread())
    {
        realtimeLines.push (now, level, message);
        return;
    }

    try
    {
        const juce::ScopedLock sl (lock);
        startLogIfNeeded();
        // Lines queued earlier by real-time threads go out first, which keeps the file close to
        // time order.
        writeQueuedLines();
        appendEntry (level, message, now);
    }
    catch (...)
    {
        // Logging never throws to its caller.
    }
}

void OVLogger::writeHeaderIfNeeded()
{
    if (headerWritten)
        return;

    orvantis::makeFolder (logFile.getParentDirectory());

    // headerWritten stays false when this first append fails, so no entry skips the header for
    // good.
    if (! orvantis::platform::appendToFile (logFile, "\n" + juce::String::repeatedString ("*", 58) + "\n"))
        return; // tried again with the next line

    orvantis::platform::appendToFile (logFile, "Orvantis Plugin Log\n");
    orvantis::platform::appendToFile (logFile, "Log started: " + headerDateText (juce::Time::getCurrentTime()) + "\n\n");
    headerWritten = true;
}

void OVLogger::appendEntry (const juce::String& level, const juce::String& message, juce::int64 timeMillis)
{
    if (logFile == juce::File())
        return;

    writeHeaderIfNeeded();
    // Needed even though the header step does the same: once the header is written that step
    // returns early, and the folder may have been removed since.
    orvantis::makeFolder (logFile.getParentDirectory());

    orvantis::platform::appendToFile (logFile, orvantis::platform::formatLogLine (level, message, juce::Time (timeMillis)));
}

void OVLogger::writeQueuedLines()
{
    if (realtimeLines.isEmpty())
        return;

    realtimeLines.popAll ([this] (juce::int64 timeMillis, const juce::String& level, const juce::String& message)
                          { appendEntry (level, message, timeMillis); });

    // Reported after the queued lines, as a drop means the queue was already full of them.
    if (const auto dropped = realtimeLines.takeDroppedCount(); dropped > 0)
        appendEntry (infoLevel(), "OVLogger - " + juce::String (dropped) + " log lines of the audio thread were dropped (queue full)",
                     juce::Time::currentTimeMillis());
}

void OVLogger::flushQueuedLines()
{
    // Starting the log chooses its file and makes its folder. With nothing to write that is only
    // litter, and at the process's end (the writer's last flush, after a shutdown() cleared the
    // log's start) the folder would appear after whoever owns it had removed it.
    if (realtimeLines.isEmpty())
        return;

    // This also runs on the writer thread, where an exception that escaped would end the whole
    // process.
    try
    {
        const juce::ScopedLock sl (lock);
        startLogIfNeeded();
        writeQueuedLines();
    }
    catch (...)
    {
    }
}

void OVLogger::shutdown()
{
    const std::lock_guard<std::mutex> guard (instanceMutex());
    auto* logger = loggerInstance.load();

    if (logger == nullptr || ! logger->started.load())
        return;

    // Held across both steps, so no other thread's entry can land between the closing line and the
    // reset. writeLog takes the same lock again, which works because juce::CriticalSection is
    // re-entrant.
    const juce::ScopedLock sl (logger->lock);
    logger->writeLog (infoLevel(), "Orvantis shutting down");
    logger->started = false;
}

//==============================================================================
void OVLogger::runWriter()
{
    std::unique_lock<std::mutex> guard (writerMutex);

    while (! writerStopRequested)
    {
        // Real-time threads do not signal the writer, so it looks at the queue every 20 ms; only a
        // stop request ends the wait early.
        writerWake.wait_for (guard, std::chrono::milliseconds (writerIntervalMs), [this] { return writerStopRequested; });

        if (! realtimeLines.isEmpty())
        {
            // writerMutex guards just the stop flag. Letting go of it during file work means
            // stopWriter can set the flag without waiting for the disk.
            guard.unlock();
            flushQueuedLines();
            guard.lock();
        }
    }
}

void OVLogger::stopWriter()
{
    if (writerProcessId != orvantis::platform::getCurrentProcessId())
    {
        // A child made by fork() has no copy of the writer thread to wait for, and a lock some
        // thread of the parent held at the fork stays taken for ever.
        const juce::ScopedTryLock stl (lock);
        if (stl.isLocked())
            writeQueuedLines();
        return;
    }

    if (writer.joinable())
    {
        {
            // Setting the flag under the mutex keeps the writer from testing it and then going to
            // sleep just as the notification passes.
            const std::lock_guard<std::mutex> guard (writerMutex);
            writerStopRequested = true;
        }
        writerWake.notify_all();
        writer.join();
    }

    // Catches lines queued after the writer's last look; the join above means the writer no longer
    // takes part.
    flushQueuedLines();
}
