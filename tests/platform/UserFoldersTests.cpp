/*
 * Checks which folders the platform code chooses from the XDG variables, where a settings file of
 * an earlier version is still read, and where a file dialog opens. The variables are set through
 * ScopedVariable objects before any folder is asked for, because the answers depend on them. Two
 * tables of cases drive the parameterised tests, and expected paths are given below the test home.
 */
#include "helpers/ScopedVariable.h"
#include "helpers/TestHome.h"
#include "platform/RegistryLocation.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <optional>

using orvantis::test::home;
using orvantis::test::ScopedVariable;

namespace
{
/** A value of the variable: a path below the test home, a text as it stands, or none. */
enum class Value
{
    belowHome,
    asWritten,
    unset
};

// One row of the table. `value` is ignored when `kind` is unset, and `folder` is a function
// pointer so that the lookup runs inside the test, after the variable has been set.
struct FolderCase
{
    const char* what;
    const char* variable;
    Value kind;
    const char* value;
    const char* expectedBelowHome;
    juce::File (*folder)();
};

// gtest finds this by argument-dependent lookup and prints the case's name on a failure; without
// it the report would show the struct's raw bytes.
void PrintTo (const FolderCase& folderCase, std::ostream* out)
{
    *out << folderCase.what;
}

class BaseFolder : public ::testing::TestWithParam<FolderCase>
{
};

juce::String inHome (const char* path)
{
    return home().getChildFile (path).getFullPathName();
}

// No value means that the variable is to be absent, which is not the same as present but empty;
// ConfigUnset and ConfigEmpty test the two apart.
std::optional<juce::String> valueOf (const FolderCase& folderCase)
{
    switch (folderCase.kind)
    {
    case Value::belowHome:
        return inHome (folderCase.value);
    case Value::asWritten:
        return juce::String (folderCase.value);
    case Value::unset:
        break;
    }
    return std::nullopt;
}

// Only an absolute path counts: "elsewhere/config" is made absolute below the home and followed,
// while "relative/config" is passed as it stands and gives .config, just like an empty or absent
// variable.
const FolderCase folderCases[] = {
    { "ConfigFromTheVariable", "XDG_CONFIG_HOME", Value::belowHome, "elsewhere/config", "elsewhere/config",
      orvantis::platform::getConfigFolder },
    { "ConfigUnset", "XDG_CONFIG_HOME", Value::unset, "", ".config", orvantis::platform::getConfigFolder },
    { "ConfigEmpty", "XDG_CONFIG_HOME", Value::asWritten, "", ".config", orvantis::platform::getConfigFolder },
    { "ConfigRelative", "XDG_CONFIG_HOME", Value::asWritten, "relative/config", ".config", orvantis::platform::getConfigFolder },
    { "CacheFromTheVariable", "XDG_CACHE_HOME", Value::belowHome, "elsewhere/cache", "elsewhere/cache",
      orvantis::platform::getCacheFolder },
    { "CacheUnset", "XDG_CACHE_HOME", Value::unset, "", ".cache", orvantis::platform::getCacheFolder },
    { "CacheRelative", "XDG_CACHE_HOME", Value::asWritten, "relative/cache", ".cache", orvantis::platform::getCacheFolder },
};

/** A file an earlier version left under ~/.config, and the place this version gives it. */
struct EarlierFile
{
    juce::File earlier;
    juce::File current;
};

// XDG_CONFIG_HOME must already point elsewhere when this is called, or both paths name the same
// file. Only the earlier file is written; the current one is left for the test to create.
EarlierFile plantEarlierFile (const juce::String& relativePath)
{
    const EarlierFile planted { home().getChildFile (".config").getChildFile (relativePath),
                                orvantis::platform::getConfigFolder().getChildFile (relativePath) };
    planted.earlier.getParentDirectory().createDirectory();
    planted.earlier.replaceWithText ("earlier");
    return planted;
}
} // namespace

TEST_P (BaseFolder, FollowsItsXdgVariableWhenAbsoluteElseTheHomesDefault)
{
    const auto& folderCase = GetParam();
    // Named, so that it lives until the lookup below has run.
    const ScopedVariable variable (folderCase.variable, valueOf (folderCase));

    EXPECT_EQ (folderCase.folder(), home().getChildFile (folderCase.expectedBelowHome));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P (Rules, BaseFolder, ::testing::ValuesIn (folderCases),
                          [] (const ::testing::TestParamInfo<FolderCase>& info) { return std::string (info.param.what); });

TEST (UserFolders, TheRegistryAndTheDownloadsFollowTheSameVariables)
{
    const ScopedVariable cache ("XDG_CACHE_HOME", inHome ("elsewhere/cache"));
    const ScopedVariable config ("XDG_CONFIG_HOME", inHome ("elsewhere/config"));
    // Absent, so that the user-dirs.dirs file written below decides the downloads folder.
    const ScopedVariable downloads ("XDG_DOWNLOAD_DIR", std::nullopt);
    // Lies in the moved config folder, not in ~/.config, so finding "Geladen" shows that the
    // downloads lookup follows XDG_CONFIG_HOME too.
    const auto userDirs = home().getChildFile ("elsewhere/config/user-dirs.dirs");
    ASSERT_TRUE (userDirs.getParentDirectory().createDirectory());
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/Geladen\"\n"));

    EXPECT_EQ (orvantis::platform::getReceiverRegistryFile(), home().getChildFile ("elsewhere/cache/Orvantis/receivers.dat"));
    EXPECT_EQ (orvantis::platform::getDownloadsFolder(), home().getChildFile ("Geladen"));
}

TEST (UserFolders, AFileAnEarlierVersionLeftUnderTheHomesConfigIsReadUntilTheNewPlaceHasOne)
{
    const ScopedVariable config ("XDG_CONFIG_HOME", inHome ("elsewhere/config"));
    const auto planted = plantEarlierFile ("orvantis/config.json");

    EXPECT_EQ (orvantis::platform::locateForReading (planted.current), planted.earlier);
    // A folder falls back in the same way as a file. This has to come before the new folder is
    // created below.
    EXPECT_EQ (orvantis::platform::locateForReading (planted.current.getParentDirectory()), planted.earlier.getParentDirectory());

    ASSERT_TRUE (planted.current.getParentDirectory().createDirectory());
    ASSERT_TRUE (planted.current.replaceWithText ("current"));
    EXPECT_EQ (orvantis::platform::locateForReading (planted.current), planted.current);

    // With a file in neither place, the path asked for comes back unchanged.
    const auto neverWritten = orvantis::platform::getConfigFolder().getChildFile ("orvantis/receiver_config.json");
    EXPECT_EQ (orvantis::platform::locateForReading (neverWritten), neverWritten);
}

TEST (UserFolders, WithoutTheVariableOrOutsideTheConfigFolderAFileIsReadWhereItIs)
{
    // Without the variable the config folder is ~/.config itself, so there is no second place to
    // look in.
    const ScopedVariable config ("XDG_CONFIG_HOME", std::nullopt);
    const auto missing = home().getChildFile (".config/orvantis/missing.json");
    EXPECT_EQ (orvantis::platform::locateForReading (missing), missing);

    const ScopedVariable moved ("XDG_CONFIG_HOME", inHome ("elsewhere/config"));
    plantEarlierFile ("orvantis/elsewhere.json");
    // Has the same relative path as the planted file but lies outside the config folder, so the
    // earlier file must not be offered in its place.
    const auto outside = home().getChildFile ("orvantis/elsewhere.json");
    EXPECT_EQ (orvantis::platform::locateForReading (outside), outside);
}

namespace
{
struct DialogStartCase
{
    const char* what;
    const char* remembered; ///< below the home, made when `rememberedExists`; none when empty
    bool rememberedExists;
    orvantis::platform::UserFolder preferred;
    const char* preferredVariable; ///< set to "xdg/<preferredName>" below the home
    const char* preferredName;
    bool preferredExists;
    const char* expected; ///< below the home; the home itself when empty
};

void PrintTo (const DialogStartCase& startCase, std::ostream* out)
{
    *out << startCase.what;
}

class DialogStartFolder : public ::testing::TestWithParam<DialogStartCase>
{
};

using orvantis::platform::UserFolder;

// Each row removes one more choice. With "picked" remembered but not created, the music folder
// xdg/Music is next; NoDownloads has neither folder, so the home is left.
const DialogStartCase dialogStartCases[] = {
    { "RememberedFolder", "picked", true, UserFolder::music, "XDG_MUSIC_DIR", "Music", true, "picked" },
    { "RememberedFolderGoneForMusic", "picked", false, UserFolder::music, "XDG_MUSIC_DIR", "Music", true, "xdg/Music" },
    { "DesktopThatExists", "", false, UserFolder::desktop, "XDG_DESKTOP_DIR", "Desktop", true, "xdg/Desktop" },
    { "NoDesktop", "", false, UserFolder::desktop, "XDG_DESKTOP_DIR", "Desktop", false, "" },
    { "NoDownloads", "picked", false, UserFolder::downloads, "XDG_DOWNLOAD_DIR", "Downloads", false, "" },
};
} // namespace

TEST_P (DialogStartFolder, IsTheRememberedFolderElseTheUserFolderElseTheHomeAndAlwaysExists)
{
    const auto& startCase = GetParam();
    const auto preferred = home().getChildFile ("xdg").getChildFile (startCase.preferredName);
    // Set even when the folder is not created, so that a variable naming a missing folder is
    // tested as well.
    const ScopedVariable variable (startCase.preferredVariable, preferred.getFullPathName());
    if (startCase.preferredExists)
    {
        ASSERT_TRUE (preferred.createDirectory());
    }

    // Stays empty when the row remembers nothing, as for a dialog opened for the first time.
    juce::String remembered;
    if (juce::String (startCase.remembered).isNotEmpty())
    {
        remembered = home().getChildFile (startCase.remembered).getFullPathName();
        if (startCase.rememberedExists)
        {
            ASSERT_TRUE (juce::File (remembered).createDirectory());
        }
    }

    const auto start = orvantis::platform::getDialogStartFolder (remembered, startCase.preferred);
    // An empty expectation stands for the home itself.
    EXPECT_EQ (start, juce::String (startCase.expected).isEmpty() ? home() : home().getChildFile (startCase.expected));
    EXPECT_TRUE (start.isDirectory());
}

INSTANTIATE_TEST_SUITE_P (Rules, DialogStartFolder, ::testing::ValuesIn (dialogStartCases),
                          [] (const ::testing::TestParamInfo<DialogStartCase>& info) { return std::string (info.param.what); });
