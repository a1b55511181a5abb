#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace orvantis::test
{
/** A small HTTP/1.1 server on 127.0.0.1 for the network clients' tests: it answers each path
    with a scripted reply (a status, headers and a body, possibly late, cut short or missing) and
    keeps every request it received. One connection at a time, closed after each reply. */
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        juce::String contentType { "application/json" };
        juce::StringArray headers; ///< extra header lines ("Location: ...")
        int delayMs = 0;           ///< wait before answering
        bool truncated = false;    ///< announce more bytes than are sent, then close
        bool noReply = false;      ///< close the connection without a word
    };

    struct Request
    {
        juce::String method;
        juce::String target;           ///< path and query
        juce::StringPairArray headers; ///< names compared ignoring case
        juce::String body;
        juce::String raw;          ///< the request as it arrived
        double receivedAtMs = 0.0; ///< the high-resolution millisecond counter when it had arrived whole
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    /** "http://127.0.0.1:<port>". */
    juce::String baseUrl() const;
    int port() const noexcept { return boundPort; }

    /** The reply for requests whose path (without query) is `path`; other paths get 404. */
    void setReply (const juce::String& path, const Reply& reply);

    std::vector<Request> requests() const;
    int requestCount() const;

    /** A JSON reply of `status`. */
    static Reply json (const juce::String& body, int status = 200);

private:
    void run();
    void serve (juce::StreamingSocket& connection);
    bool readRequest (juce::StreamingSocket& connection, Request& request);
    void sleepUnlessStopping (int milliseconds);

    juce::StreamingSocket listener;
    int boundPort = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;
    std::map<juce::String, Reply> replies;
    std::vector<Request> received;

    std::thread thread;
};
} // namespace orvantis::test
