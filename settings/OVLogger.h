#pragma once

#include "settings/LogLineBuilder.h"
#include "settings/RealtimeLogQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

/** The process-wide log writer: one line per entry, "hh:mm:ss.mmm [LEVEL] message", appended
    to the log file that every plug-in process of the user shares ("orvantis/logs/Orvantis.log"
    under the application-data folder). Each line is one append-mode write, so lines of several
    processes never overwrite each other. A logger's first line is preceded by a start header.

    Any thread may log. On a thread marked with ScopedRealtimeContext (the audio thread) a call
    never opens a file and never waits on a lock: the line goes into a preallocated lock-free
    queue that a background writer drains in order, with its text and time unchanged.

    The logger is created on first use and lives until the process (or the plug-in module)
    ends; `shutdown` writes the closing line without taking it away from other callers. */
class OVLogger
{
public:
    /** The logger, created on first use; never null. On first use it picks the log file and
        deletes one larger than 10 MiB. */
    static OVLogger* getInstance();

    /** Writes the message with the level "INFO". */
    void logInfo (const juce::String& message);

    /** Writes the message with the level "DEBUG" when the setting "logging"/"level", upper-cased,
        is "DEBUG". The setting is read at each call (on a real-time thread: the value seen by the
        last save or the last debug call of another thread). A call made while another thread is
        reading the setting is dropped. */
    void logDebug (const juce::String& message);

    /** Writes one entry line with the given level text, after the start header when this logger
        has not written it yet. Never throws; callers never learn whether the line got through. */
    void writeLog (const juce::String& level, const juce::String& message);

    /** logInfo and logDebug for a message given as UTF-8 bytes (a line built on the stack): on a
        real-time thread the bytes go into the queue as they are, so the call never allocates. */
    void logInfo (const char* messageUtf8, int numBytes);
    void logDebug (const char* messageUtf8, int numBytes);

    /** The same for fixed text (a literal): on a real-time thread its bytes are queued as they are. */
    template <size_t size> void logInfo (const char (&message)[size]) { logInfo (message, (int) std::strlen (message)); }
    template <size_t size> void logDebug (const char (&message)[size]) { logDebug (message, (int) std::strlen (message)); }

    /** The same for a line built on the stack: on a real-time thread these never allocate. (A
        template only so that an empty `{}` still means an empty juce::String.) */
    template <typename Line, typename = std::enable_if_t<std::is_same_v<Line, LogLineBuilder>>> void logInfo (const Line& line)
    {
        logInfo (line.data(), line.size());
    }
    template <typename Line, typename = std::enable_if_t<std::is_same_v<Line, LogLineBuilder>>> void logDebug (const Line& line)
    {
        logDebug (line.data(), line.size());
    }

    /** False when a debug line would certainly not be written. Lock-free, so real-time code asks
        first and builds its debug text only when the line may be written. */
    static bool isDebugEnabled() noexcept;

    /** Builds a debug line only when it may be written. A template, not a std::function: wrapping
        a capturing lambda in one can allocate even when the line is never built. */
    template <typename MakeLine> static void logDebugWhenEnabled (MakeLine&& makeLine)
    {
        if (isDebugEnabled())
            getInstance()->logDebug (makeLine());
    }

    /** Writes "Orvantis shutting down". The next call after it starts the log afresh: the size
        check runs again and a new start header precedes the next line. */
    static void shutdown();

    /** Marks the current thread as real-time (put one at the top of processBlock) for its scope. */
    class ScopedRealtimeContext
    {
    public:
        // The thread's mark is found once per scope: every block opens one.
        ScopedRealtimeContext() noexcept : mark (realtimeMark()), previous (mark) { mark = true; }
        ~ScopedRealtimeContext() { mark = previous; }

    private:
        bool& mark;
        bool previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedRealtimeContext)
    };

    /** True inside a ScopedRealtimeContext on this thread. */
    static bool isRealtimeThread() noexcept;

    /** The level that real-time threads' debug calls see, read without a lock: real-time code
        asks it before building the text of a debug line, which would allocate. */
    static bool isDebugLevelSeen() noexcept;

    /** True when a settings document sets "logging"/"level" to "DEBUG" in any case. The caller
        holds the settings lock. */
    static bool isDebugLevel (const juce::var& configData);

    /** Remembers the level of the document for the real-time threads' debug gate. The settings
        store calls it after loading and after each save, with its lock held. */
    static void noteLevelSetting (const juce::var& configData);

    /** Writes, now, the lines that real-time threads queued. */
    void flushQueuedLines();

    /** The log file in use. */
    juce::File getLogFile() const;

    /** True while a debug call is reading the level from the settings. */
    bool isCheckingLevel() const noexcept { return levelCheckBusy.load(); }

    /** A log file larger than this is deleted when the logger starts. */
    static constexpr juce::int64 maximumSizeAtStart = 10 * 1024 * 1024;

private:
    /** This thread's real-time mark. */
    static bool& realtimeMark() noexcept;

    OVLogger();

    void startLogIfNeeded();
    void chooseLogFile();
    void writeHeaderIfNeeded();
    void writeLogBytes (const juce::String& level, const char* messageUtf8, int numBytes);
    bool shouldWriteDebug();
    void appendEntry (const juce::String& level, const juce::String& message, juce::int64 timeMillis);
    void writeQueuedLines();
    void runWriter();
    void stopWriter();

    friend struct OVLoggerLifetime;

    juce::CriticalSection lock;
    juce::File logFile;
    bool headerWritten = false;
    std::atomic<bool> started { false };
    std::atomic<bool> levelCheckBusy { false };

    RealtimeLogQueue realtimeLines;

    std::mutex writerMutex;
    std::condition_variable writerWake;
    bool writerStopRequested = false;
    long writerProcessId = 0;
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE (OVLogger)
};
