#include "receiver/registry/OrvantisSharedLog.h"

#include "platform/LogFile.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFiles.h"
#include "platform/UserFolders.h"

juce::CriticalSection& OrvantisSharedLog::getLock()
{
    // Never destroyed: receivers may still log while the module's statics are torn down.
    static auto* lock = new juce::CriticalSection();
    return *lock;
}

juce::File OrvantisSharedLog::getLogFile()
{
    auto folder = orvantis::platform::getConfigFolder().getChildFile ("orvantis").getChildFile ("logs");

    if (! orvantis::makeFolder (folder))
    {
        // The shared temporary folder could be claimed by another user: use a private one.
        const auto privateFolder = orvantis::platform::getPrivateTemporaryFolder ("orvantis");
        if (privateFolder == juce::File())
            return {};

        folder = privateFolder.getChildFile ("logs");
        orvantis::makeFolder (folder);
    }

    return folder.getChildFile ("Orvantis.log");
}

void OrvantisSharedLog::append (const juce::String& level, const juce::String& message)
{
    try
    {
        const juce::ScopedLock hold (getLock());
        const auto file = getLogFile();
        if (file == juce::File())
            return;

        // A folder at the log's path gets no line; the write below fails on it.
        const auto line = orvantis::platform::formatLogLine (level, message, juce::Time::getCurrentTime());
        orvantis::platform::appendToFile (file, line);
    }
    catch (...)
    {
        // Logging never reaches the caller, not even as an exception.
    }
}
