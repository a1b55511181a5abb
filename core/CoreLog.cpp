/*
 * Forwards info and debug lines to the single OVLogger instance, handing fixed text and built
 * lines over as pointer and length.
 */
#include "core/CoreLog.h"

#include "settings/OVLogger.h"

#include <cstring>

void CoreLog::info (const juce::String& message)
{
    OVLogger::getInstance()->logInfo (message);
}

void CoreLog::debug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

void CoreLog::info (const char* message)
{
    // `message` must be non-null and null-terminated, since strlen walks it.
    OVLogger::getInstance()->logInfo (message, (int) std::strlen (message));
}

void CoreLog::debug (const char* message)
{
    OVLogger::getInstance()->logDebug (message, (int) std::strlen (message));
}

void CoreLog::info (const LogLineBuilder& line)
{
    OVLogger::getInstance()->logInfo (line.data(), line.size());
}

void CoreLog::debug (const LogLineBuilder& line)
{
    OVLogger::getInstance()->logDebug (line.data(), line.size());
}

// True is no promise that the line gets written.
bool CoreLog::isDebugEnabled() noexcept
{
    // Off the audio thread the logger's own gate decides; on it, the level its queue would see.
    return ! OVLogger::isRealtimeThread() || OVLogger::isDebugLevelSeen();
}
