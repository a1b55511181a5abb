/*
 * Raises the log level in the settings held in memory and flushes queued log lines.
 */
#include "helpers/DebugLogging.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

namespace orvantis::test
{
void enableDebugLogging()
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock locked (settings->getLock());

    // A fresh object replaces the whole "logging" entry, so other properties in it are gone
    // afterwards.
    auto* logging = new juce::DynamicObject();
    logging->setProperty ("level", "DEBUG");
    settings->getConfigData().getDynamicObject()->setProperty ("logging", juce::var (logging));
    OVLogger::noteLevelSetting (settings->getConfigData());
}

void flushLog()
{
    OVLogger::getInstance()->flushQueuedLines();
}
} // namespace orvantis::test
