/*
 * Builds log lines and appends text to a file, opening and closing it on each call so that no
 * descriptor is held in between.
 */
#include "platform/LogFile.h"

#if JUCE_WINDOWS
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvantis::platform
{
bool appendToFile (const juce::File& file, const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

#if JUCE_WINDOWS
    const int fd = ::_open (file.getFullPathName().toRawUTF8(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    const auto written = ::_write (fd, bytes, (unsigned int) size);
    ::_close (fd);
#else
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto written = ::write (fd, bytes, size);
    ::close (fd);
#endif

    // A short write also returns false, though its bytes stay in the file, so a retry would repeat
    // them.
    return written >= 0 && (size_t) written == size;
}

juce::String formatLogLine (const juce::String& level, const juce::String& message, juce::Time when)
{
    // The fields are zero-padded: 9:05:07 and 42 ms with level INFO gives "09:05:07.042 [INFO] "
    // before the message.
    return juce::String::formatted ("%02d:%02d:%02d.%03d", when.getHours(), when.getMinutes(), when.getSeconds(), when.getMilliseconds())
        + " [" + level + "] " + message + "\n";
}
} // namespace orvantis::platform
