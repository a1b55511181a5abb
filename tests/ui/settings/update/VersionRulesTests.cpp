/*
 * Pins down which texts count as versions, how two versions compare, what a reply from the server
 * turns into and which addresses the build uses. The rules are called directly, with no server and
 * no message loop. Two tables carry the cases, and each failure message prints the text of its
 * row, so a new rule usually needs just a new row.
 */
#include "ui/settings/UpdateChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Rows that are not valid are also not newer, so isNewer has to answer false for text it cannot
// accept instead of relying on the caller to validate first.
struct VersionCase
{
    const char* published;
    bool valid;
    bool newerThan116;
};

// The installed version is 1.1.6 in every row.
constexpr VersionCase versionCases[] = {
    { "1.1.7", true, true },    { "1.2", true, true },         { "1.10.0", true, true },       { "2.0", true, true },
    { "1.1.6", true, false },   { "1.1", true, false },        { "1.1.6.9", true, false },     { "1.0.99", true, false },
    { "2", true, false },       { "0.9.9", true, false },      { "01.01.07", true, true },     { "99999.0", true, true },
    { "v1.2.0", false, false }, { "1.2.", false, false },      { "1..2", false, false },       { ".1.2", false, false },
    { "", false, false },       { " 1.2", false, false },      { "1.2 ", false, false },       { "-1.2", false, false },
    { "+2.0", false, false },   { "1.2.3.4.5", false, false }, { "123456.0", false, false },   { "2.0-beta", false, false },
    { "1,2", false, false },    { "2.0\n", false, false },     { "\xd9\xa2.0", false, false },
};

// The error is empty exactly when a version was read; otherwise latestVersion stays empty and no
// update is offered.
struct ReplyCase
{
    const char* body;
    const char* error;
    const char* latestVersion;
    bool updateAvailable;
};

// The error depends on how far reading gets. No body at all is emptyResponse; text that is not a
// JSON object, or an object whose version is absent or null, is invalidResponse; a version that is
// present but breaks the rules is invalidVersion. Plain numbers pass as their text: 1.5 becomes
// "1.5", which is newer than 1.1.6.
const ReplyCase replyCases[] = {
    { R"({"version": "1.1.6"})", "", "1.1.6", false },
    { R"({"version": "1.2.0", "notes": "x"})", "", "1.2.0", true },
    { R"({"version": 2})", "", "2", false },
    { R"({"version": 1.5})", "", "1.5", true },
    { "", UpdateChecker::emptyResponse, "", false },
    { R"({"other": "1.2"})", UpdateChecker::invalidResponse, "", false },
    { R"({"version": null})", UpdateChecker::invalidResponse, "", false },
    { R"(["1.2.0"])", UpdateChecker::invalidResponse, "", false },
    { "1.2.0", UpdateChecker::invalidResponse, "", false },
    { "<html>Not Found</html>", UpdateChecker::invalidResponse, "", false },
    { R"({"version": ""})", UpdateChecker::invalidVersion, "", false },
    { R"({"version": "v1.2.0"})", UpdateChecker::invalidVersion, "", false },
    { R"({"version": true})", UpdateChecker::invalidVersion, "", false },
    { R"({"version": {"major": 2}})", UpdateChecker::invalidVersion, "", false },
    { R"({"version": ["2.0"]})", UpdateChecker::invalidVersion, "", false },
    { R"({"version": "2.0\u001b[31m"})", UpdateChecker::invalidVersion, "", false },
};
} // namespace

TEST (UpdateVersionRules, OnlyShortDottedNumbersAreVersionsAndTheyCompareByMajorMinorPatch)
{
    for (const auto& c : versionCases)
    {
        // Read as UTF-8 because one row holds bytes outside ASCII.
        const auto published = juce::String::fromUTF8 (c.published);
        EXPECT_EQ (UpdateChecker::isValidVersion (published), c.valid) << c.published;
        EXPECT_EQ (UpdateChecker::isNewer (published, "1.1.6"), c.newerThan116) << c.published;
    }
}

TEST (UpdateVersionRules, TheInstalledVersionIsTheBuildsAndIsNotNewerThanItself)
{
    EXPECT_EQ (UpdateChecker::currentVersion(), ORVANTIS_VERSION_STRING);
    EXPECT_TRUE (UpdateChecker::isValidVersion (UpdateChecker::currentVersion()));
    // The comparison is strict, so an installation is not offered the version it already runs.
    EXPECT_FALSE (UpdateChecker::isNewer (UpdateChecker::currentVersion(), UpdateChecker::currentVersion()));
}

TEST (UpdateVersionRules, AReplyYieldsAVersionOnlyWhenItHoldsAValidOne)
{
    for (const auto& c : replyCases)
    {
        const auto result = UpdateChecker::readReply (juce::String::fromUTF8 (c.body));
        EXPECT_EQ (result.error, c.error) << c.body;
        EXPECT_EQ (result.latestVersion, c.latestVersion) << c.body;
        EXPECT_EQ (result.updateAvailable, c.updateAvailable) << c.body;
    }
}

// Only the addresses are looked at; this test starts no check while the variable is unset.
TEST (UpdateVersionRules, TheDownloadServersPagesShareOneBaseAndTheDownloadIsForLinux)
{
    // The test main points every process at a closed local port; this one looks at the build's own.
    ::unsetenv ("ORVANTIS_UPDATE_SERVER");

    for (const auto& url : { UpdateChecker::updateCheckUrl(), UpdateChecker::changelogUrl(), UpdateChecker::downloadUrl() })
        EXPECT_TRUE (url.startsWith (juce::String (ORVANTIS_DOWNLOAD_BASE_URL) + "/downloads/")) << url;

    EXPECT_TRUE (UpdateChecker::updateCheckUrl().endsWith ("/downloads/version.json"));
    EXPECT_TRUE (UpdateChecker::changelogUrl().endsWith ("/downloads/changelog.txt"));
    EXPECT_TRUE (UpdateChecker::downloadUrl().containsIgnoreCase ("linux"));
    EXPECT_FALSE (UpdateChecker::downloadUrl().endsWithIgnoreCase (".dmg"));
}
