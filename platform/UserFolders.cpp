#include "platform/UserFolders.h"

#if ! JUCE_WINDOWS
#include <cstdlib>
#include <vector>
#endif

namespace orvantis::platform
{
namespace
{
/** The value of `name` in user-dirs.dirs, with $HOME expanded; empty when the line is missing. */
juce::String userDirsEntry (const juce::String& name, const juce::File& home)
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
    juce::String value;

    for (const auto& line : juce::StringArray::fromLines (juce::File (configHome).getChildFile ("user-dirs.dirs").loadFileAsString()))
        if (line.trim().startsWith (name + "="))
            value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().replace ("$HOME", home.getFullPathName());

    return value;
}
} // namespace

juce::File getDownloadsFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto path = juce::SystemStats::getEnvironmentVariable ("XDG_DOWNLOAD_DIR", {});

    if (path.isEmpty())
        path = userDirsEntry ("XDG_DOWNLOAD_DIR", home);

    return juce::File::isAbsolutePath (path) ? juce::File (path) : home.getChildFile ("Downloads");
}

juce::File createFreshPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
#if JUCE_WINDOWS
    auto folder = parent.getNonexistentChildFile (prefix, {}, false);
    return folder.createDirectory().wasOk() ? folder : juce::File();
#else
    // mkdtemp makes the folder itself, 0700, and fails rather than take a name that exists.
    const auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');

    if (::mkdtemp (path.data()) == nullptr)
        return {};

    return juce::File (juce::CharPointer_UTF8 (path.data()));
#endif
}
} // namespace orvantis::platform
