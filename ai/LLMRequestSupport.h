#pragma once

#include "ai/HttpExchange.h"
#include "core/engines/BackgroundJobs.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** What the two provider clients and the quota query share: the limits of their requests, the
    job owner of requests whose caller named none, the texts of their log lines, and the one way
    a request's result travels back to the message thread. */
struct LLMRequestSupport
{
    /** Limits of a language-model request: 30 s to connect, two minutes for the whole answer
        (a long answer takes a while to generate), 4 MiB of reply. */
    static HttpExchange::Limits requestLimits();

    /** Limits of a quota query: 10 s to connect, 20 s in all, 64 KiB of reply. */
    static HttpExchange::Limits quotaLimits();

    /** Shortens every deadline (and connection timeout) to `milliseconds`; 0 restores them. */
    static void setDeadlineForTesting (int milliseconds);

    /** The owner of requests whose caller named none; retired when the module unloads. */
    static BackgroundJobs::Owner& sharedOwner();

    /** The length of the note list in `text` (from its first "[" through its last "]"), or -1
        when there is none. */
    static int noteListLength (const juce::String& text);

    /** `text` with every occurrence of `secret` replaced, for texts a service sent back, which
        may quote the key. */
    static juce::String withoutSecret (const juce::String& text, const juce::String& secret);

    /** The result of a request's work: the answer or an error text for the user. */
    struct Result
    {
        bool success = false;
        juce::String text;
        bool deliver = true; ///< false when the request was cancelled: nothing to tell anyone
    };

    /** The texts a provider client gives for an exchange that brought no usable reply. */
    struct ServiceTexts
    {
        juce::String serviceName; ///< "OpenAI" or "Gemini", as the log lines and texts name it
        juce::String connectionFailed;
        juce::String timedOut;
    };

    /** The reply's JSON object, or the failure to deliver instead (with its log line): no
        connection, the deadline, a cancelled request, or a reply that is no JSON object. */
    struct ReplyObject
    {
        juce::var object;
        std::optional<Result> failure;
    };

    static ReplyObject readReplyObject (const HttpExchange::Reply& reply, const ServiceTexts& texts);

    /** Runs `work` as a job of `owner` on a thread of its own and hands its result to one of the
        callbacks on the message thread (dropped when the owner is gone by then). `work` gets a
        function that answers true once the owner asks its jobs to stop. False when no thread
        could be started. */
    static bool launch (BackgroundJobs::Owner& owner, const juce::String& threadName,
                        std::function<Result (const std::function<bool()>& shouldStop)> work,
                        std::function<void (const juce::String&)> onSuccess, std::function<void (const juce::String&)> onError);
};
