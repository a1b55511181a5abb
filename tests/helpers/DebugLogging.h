#pragma once

namespace orvantis::test
{
/** Sets the settings' log level to "DEBUG", so debug lines (from every thread, the audio thread
    included) reach the log file. Needs the settings library linked. */
void enableDebugLogging();

/** Writes the lines the audio thread queued, so the log file can be read. Needs the settings
    library linked. */
void flushLog();
} // namespace orvantis::test
