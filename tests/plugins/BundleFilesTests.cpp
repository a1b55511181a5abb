/*
 * Loads each of three built plug-in bundles in an unused home folder, plays eight blocks through
 * it and closes it, then searches that home for files. A file outside the folders the suite may
 * write to fails the test and is named in the message. The environment variables that define the
 * home are held by a struct that is built before the plug-in and outlives it.
 */
#include "PluginHost.h"

#include "helpers/ScopedVariable.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
const NamedBundle bundleCases[] = {
    { "Master", masterBundle },
    { "ReceiverInstrument", receiverInstrumentBundle },
    { "ReceiverFx", receiverFxBundle },
};

/** A home nobody has used, with its XDG folders set as a desktop session sets them. */
struct FreshHome
{
    // Declared first because members initialise in declaration order and the variables below are
    // built from it.
    juce::File folder = home().getChildFile ("fresh");
    ScopedVariable homeVariable { "HOME", folder.getFullPathName() };
    ScopedVariable config { "XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName() };
    ScopedVariable cache { "XDG_CACHE_HOME", folder.getChildFile (".cache").getFullPathName() };
    ScopedVariable data { "XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName() };
    ScopedVariable temporary { "TMPDIR", folder.getChildFile ("tmp").getFullPathName() };

    // Creates tmp and its parent; the configuration, cache and data folders are left for the
    // plug-in to make.
    FreshHome() { folder.getChildFile ("tmp").createDirectory(); }
};

/** The suite's own folders in that home: settings, logs and history ("orvantis"), the algorithm
    cache ("Orvantis"), the receiver registry, and its private temporary folders. */
bool isInsideTheSuitesFolders (const juce::File& file, const juce::File& freshHome)
{
    for (const auto* folder : { ".config/orvantis", ".config/Orvantis", ".cache/Orvantis" })
        if (file.isAChildOf (freshHome.getChildFile (folder)))
            return true;

    const auto temporary = freshHome.getChildFile ("tmp");
    // Begins with the name of the top entry in tmp, so "orvantis-1/a/b.mid" passes at any depth.
    const auto relative = file.getRelativePathFrom (temporary);
    return file.isAChildOf (temporary) && relative.startsWithIgnoreCase ("orvantis");
}

class BundleFiles : public ::testing::TestWithParam<NamedBundle>
{
};
} // namespace

TEST_P (BundleFiles, LoadingPlayingAndClosingWritesNothingOutsideTheSuitesFolders)
{
    const FreshHome fresh;
    {
        // The inner scope destroys the plug-in before the search, so files written on closing
        // count too.
        auto plugin = loadBundle (GetParam().bundle());
        ASSERT_NE (plugin, nullptr);
        for (int block = 0; block < 8; ++block)
            playBlock (*plugin);
        plugin->releaseResources();
    }

    juce::StringArray outside;
    // Recursive, and without the flag that skips hidden files, so .config is searched too.
    for (const auto& file : fresh.folder.findChildFiles (juce::File::findFiles, true, "*"))
        if (! isInsideTheSuitesFolders (file, fresh.folder))
            outside.add (file.getRelativePathFrom (fresh.folder));

    EXPECT_TRUE (outside.isEmpty()) << outside.joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (EachBundle, BundleFiles, ::testing::ValuesIn (bundleCases),
                          [] (const ::testing::TestParamInfo<NamedBundle>& info) { return std::string (info.param.label); });
