#include "platform/PrivateFolder.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvantis::platform
{
bool isPrivateFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.isDirectory(); // the per-user temporary folder is already private there
#else
    struct stat info
    {
    };
    if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
#endif
}

juce::File getPrivateTemporaryFolder (const juce::String& name)
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);

#if JUCE_WINDOWS
    auto folder = base.getChildFile (name);
    folder.createDirectory();
    return folder.isDirectory() ? folder : juce::File();
#else
    // Name the folder after the user, so two users sharing /tmp never collide.
    auto folder = base.getChildFile (name + "-" + juce::String ((int) ::geteuid()));
    auto path = folder.getFullPathName().toRawUTF8();

    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
        return {};

    return isPrivateFolder (folder) ? folder : juce::File();
#endif
}
} // namespace orvantis::platform
