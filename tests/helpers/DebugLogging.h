#pragma once

namespace orvantis::test
{
/** Sets the settings' log level to "DEBUG", so debug lines (from every thread, the audio thread
    included) reach the log file. Needs the settings library linked. */
void enableDebugLogging();
} // namespace orvantis::test
