#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** The user's application-data folder, under which the suite keeps its settings, logs, history,
    receiver names and algorithm cache: $XDG_CONFIG_HOME when it is an absolute path, else
    ~/.config. JUCE's userApplicationDataDirectory does not read the variable. */
juce::File getConfigFolder();

/** The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache. */
juce::File getCacheFolder();

/** Where to read `item`, a file or folder under getConfigFolder(): `item` itself, or, while it
    does not exist, the same path under ~/.config when an earlier version, which ignored
    $XDG_CONFIG_HOME, left one there. New files are always written at `item`. */
juce::File locateForReading (const juce::File& item);

/** The XDG user folders the suite's dialogs and files use. */
enum class UserFolder
{
    desktop,
    downloads,
    music
};

/** An XDG user folder: its variable ($XDG_DESKTOP_DIR, $XDG_DOWNLOAD_DIR, $XDG_MUSIC_DIR) when
    set, else its line in user-dirs.dirs in the configuration folder, else ~/Desktop, ~/Downloads
    or ~/Music. The folder may not exist. */
juce::File getUserFolder (UserFolder which);

/** The user's Downloads folder, getUserFolder (UserFolder::downloads). The folder may not exist. */
juce::File getDownloadsFolder();

/** The folder a file dialog opens in, one that exists: the remembered folder (an absolute path)
    while it is a folder, else the user folder `preferred` when it exists, else the home folder. */
juce::File getDialogStartFolder (const juce::String& rememberedPath, UserFolder preferred);

/** A new folder inside `parent`, named `prefix` followed by a few random characters, made by this
    call with mode 0700. A name that exists already is never taken. An empty file when none
    could be made. */
juce::File createFreshPrivateFolder (const juce::File& parent, const juce::String& prefix);
} // namespace orvantis::platform
