#pragma once

#include "core/engines/BackgroundJobs.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The functions for the maker's hosted AI service: its allowance query and the form in which
    its own error codes reach the ordinary error callback. No instances. */
class OrvantisAI
{
public:
    OrvantisAI() = delete;

    /** The hosted service's allowance. */
    struct Quota
    {
        bool ok = false;          ///< the service answered with a usable allowance
        int mode = 0;             ///< 2: a daily allowance, 3: credits, 0: no plan reported
        int left = 0;             ///< requests left in the current period
        int limit = 0;            ///< requests per period
        juce::int64 resetsAt = 0; ///< when the allowance is renewed, ms since the epoch; 0 when unknown
        juce::String error;       ///< why `ok` is false; empty when it is true
    };

    /** "ovcode:" + code + "|" + message, nothing escaped. */
    static juce::String tagError (const juce::String& code, const juce::String& message);

    /** Asks the hosted service ("/v1/quota" on its base address) on the calling thread. The key
        goes as a bearer token when it is not empty, and only to a secure or loopback address.
        Every failure is told in the result's `error`. */
    static Quota fetchQuotaBlocking (const juce::String& key);

    /** The same on a thread of its own; `callback` runs on the message thread. The query belongs
        to `owner` (the library's own when none is given): it is cancelled, and its callback
        dropped, when the owner retires. */
    static void fetchQuotaAsync (const juce::String& key, std::function<void (const Quota&)> callback,
                                 BackgroundJobs::Owner* owner = nullptr);

    static constexpr int dailyMode = 2;
    static constexpr int creditsMode = 3;

    /** Error texts of a failed query. */
    static constexpr const char* connectionFailed = "Connection failed";
    static constexpr const char* invalidResponse = "Invalid response";
    static constexpr const char* timedOut = "Timed out";
    static constexpr const char* insecureAddress = "Insecure address";

private:
    static Quota fetchQuota (const juce::String& key, const std::function<bool()>& shouldStop);
};
