#include "platform/UserFolders.h"

#if ! JUCE_WINDOWS
#include <cstdlib>
#include <vector>
#endif

namespace orvantis::platform
{
namespace
{
juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

#if ! (JUCE_MAC || JUCE_IOS || JUCE_WINDOWS)
/** The folder an XDG base-directory variable names; a relative value is invalid by the XDG rules
    and is ignored, as an unset one, for `fallback` under the home folder. */
juce::File xdgBaseFolder (const char* variable, const char* fallback)
{
    const auto configured = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return homeFolder().getChildFile (fallback);
}
#endif

/** The value of `name` in user-dirs.dirs, with $HOME expanded; empty when the line is missing. */
juce::String userDirsEntry (const juce::String& name, const juce::File& home)
{
    juce::String value;

    for (const auto& line : juce::StringArray::fromLines (getConfigFolder().getChildFile ("user-dirs.dirs").loadFileAsString()))
        if (line.trim().startsWith (name + "="))
            value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().replace ("$HOME", home.getFullPathName());

    return value;
}
} // namespace

juce::File getConfigFolder()
{
#if JUCE_MAC || JUCE_IOS || JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    return xdgBaseFolder ("XDG_CONFIG_HOME", ".config");
#endif
}

juce::File getCacheFolder()
{
#if JUCE_MAC || JUCE_IOS
    return homeFolder().getChildFile ("Library/Caches");
#elif JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Caches");
#else
    return xdgBaseFolder ("XDG_CACHE_HOME", ".cache");
#endif
}

juce::File locateForReading (const juce::File& item)
{
    if (item.exists())
        return item;

    const auto folder = getConfigFolder();
    const auto earlierFolder = homeFolder().getChildFile (".config");

    if (folder == earlierFolder || ! item.isAChildOf (folder))
        return item;

    const auto earlier = earlierFolder.getChildFile (item.getRelativePathFrom (folder));
    return earlier.exists() ? earlier : item;
}

juce::File getUserFolder (UserFolder which)
{
    struct Entry
    {
        const char* variable;
        const char* fallback;
    };
    static constexpr Entry entries[] = { { "XDG_DESKTOP_DIR", "Desktop" },
                                         { "XDG_DOWNLOAD_DIR", "Downloads" },
                                         { "XDG_MUSIC_DIR", "Music" } };
    const auto& entry = entries[(size_t) which];

    const auto home = homeFolder();
    auto path = juce::SystemStats::getEnvironmentVariable (entry.variable, {});

    if (path.isEmpty())
        path = userDirsEntry (entry.variable, home);

    return juce::File::isAbsolutePath (path) ? juce::File (path) : home.getChildFile (entry.fallback);
}

juce::File getDownloadsFolder()
{
    return getUserFolder (UserFolder::downloads);
}

juce::File getDialogStartFolder (const juce::String& rememberedPath, UserFolder preferred)
{
    if (juce::File::isAbsolutePath (rememberedPath) && juce::File (rememberedPath).isDirectory())
        return juce::File (rememberedPath);

    // A Linux home need not have its XDG user folders; a dialog opened in a missing folder shows
    // nothing to start from, and a file saved there fails.
    if (const auto folder = getUserFolder (preferred); folder.isDirectory())
        return folder;

    return homeFolder();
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
