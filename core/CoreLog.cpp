#include "core/CoreLog.h"

#include "settings/OVLogger.h"

void CoreLog::info (const juce::String& message)
{
    OVLogger::getInstance()->logInfo (message);
}

void CoreLog::debug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

bool CoreLog::isDebugEnabled() noexcept
{
    // Off the audio thread the logger's own gate decides; on it, the level its queue would see.
    return ! OVLogger::isRealtimeThread() || OVLogger::isDebugLevelSeen();
}
