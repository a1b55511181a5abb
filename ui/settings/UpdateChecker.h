#pragma once

#include "core/engines/BackgroundJobs.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** Asks the download server whether a version newer than this build has been published.

    Each check is a background job of this checker: it reads "/downloads/version.json" from the
    download server, within a time limit for the whole exchange and a cap on the reply's size, and
    hands its outcome to a callback on the message thread. The server's "version" text counts only
    when it is a short dotted number; nothing else is reported as a version. Destroying the checker
    cancels its checks and waits for their threads, so no check outlives it, and no result reaches
    a callback after cancel() or destruction.

    The download server's address is the build setting ORVANTIS_DOWNLOAD_BASE_URL; the environment
    variable ORVANTIS_UPDATE_SERVER, when set, replaces it (tests point it at 127.0.0.1). */
class UpdateChecker
{
public:
    struct Result
    {
        bool updateAvailable = false;
        juce::String latestVersion; ///< the validated published version; empty on failure
        juce::String error;         ///< empty on success
    };

    /** How long a check may take and how much it reads. */
    struct Limits
    {
        int connectTimeoutMs = 10000;
        int deadlineMs = 20000; ///< for the whole exchange, redirects and reading included
        size_t maximumReplyBytes = 16 * 1024;
        int maximumRedirects = 5;
    };

    UpdateChecker();
    ~UpdateChecker();

    /** Starts a check and returns at once; `callback` gets its Result on the message thread.
        Several checks may run at the same time; each delivers its own result. */
    void checkForUpdate (std::function<void (Result)> callback);

    /** Drops every result still on its way and asks the running requests to end; later checks
        deliver again. */
    void cancel();

    bool isCancelled() const noexcept { return cancelFlag->load(); }

    /** Checks that start from now on use these limits. */
    void setLimits (const Limits& newLimits) { limits = newLimits; }

    /** Checks of this checker that have not ended. */
    int getNumRunningChecks() const { return jobs.getNumRunningJobs(); }

    //==============================================================================
    /** The download server's pages: the version file, the change log and the Linux download. */
    static juce::String updateCheckUrl();
    static juce::String changelogUrl();
    static juce::String downloadUrl();

    /** The download server's base address without a trailing "/". */
    static juce::String serverBase();

    /** The version this build is. */
    static juce::String currentVersion();

    /** True for a short dotted number: one to four parts of one to five decimal digits. */
    static bool isValidVersion (const juce::String& version);

    /** True when the valid version `published` is newer than `installed` by major, minor and
        patch (parts after the third do not count; a single number never counts as newer). */
    static bool isNewer (const juce::String& published, const juce::String& installed);

    /** The outcome of a finished exchange's reply body (empty body, not JSON, no valid version,
        or the published version compared with this build). */
    static Result readReply (const juce::String& body);

    static constexpr const char* couldNotConnect = "Could not connect to update server";
    static constexpr const char* emptyResponse = "Empty response from update server";
    static constexpr const char* invalidResponse = "Invalid response from update server";
    static constexpr const char* invalidVersion = "Invalid version in server response";

private:
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    Limits limits;

    // Last, so it retires (cancels and joins the checks) before the members above go.
    BackgroundJobs::Owner jobs;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
