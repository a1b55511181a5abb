#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** One HTTP request and its reply, through the framework's curl-backed web stream, with the
    limits every request of the language-model client keeps: a connection timeout, an overall
    deadline, a cap on the reply's size and at most a few redirects.

    Header lines that carry a secret are kept apart from the others: they go only to an address
    that may carry credentials (https, or loopback) and, after a redirect, only while the request
    stays with the scheme, host and port it started at. Redirects are followed here, one hop at a
    time, so a secret never reaches a host the caller did not name. */
class HttpExchange
{
public:
    struct Limits
    {
        int connectTimeoutMs = 30000;
        int deadlineMs = 120000; ///< for the whole exchange, redirects included
        size_t maximumReplyBytes = 4 * 1024 * 1024;
        int maximumRedirects = 5;
    };

    struct Request
    {
        juce::String url;
        bool post = false;
        juce::String body;                   ///< sent as the POST content
        juce::StringArray headers;           ///< ordinary header lines
        juce::StringArray credentialHeaders; ///< header lines holding a key
        Limits limits;
    };

    enum class Outcome
    {
        replied,      ///< a reply arrived (of any status); `body` holds it
        noConnection, ///< no HTTP reply at all
        timedOut,     ///< the deadline passed first
        tooLarge,     ///< the reply passed the size cap; `body` holds its start
        cancelled     ///< `shouldStop` asked for the end
    };

    struct Reply
    {
        Outcome outcome = Outcome::noConnection;
        int statusCode = 0;
        juce::String body;
    };

    /** Runs the exchange on the calling thread; `shouldStop` (polled a few times a second) ends
        it early. */
    static Reply perform (const Request& request, const std::function<bool()>& shouldStop = {});

    /** The address a redirect's Location names, read against the address that answered. */
    static juce::String resolveLocation (const juce::String& base, const juce::String& location);
};
