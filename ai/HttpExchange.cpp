/*
 * Carries one request through as many hops as its redirects need, while a second thread keeps the
 * time. For each hop perform opens a fresh stream, registers it with the Watchdog, connects, and
 * then either works out the next Hop or reads the body. Both threads share the current stream and
 * the fired outcome under one mutex. A stream must be registered before it connects and withdrawn
 * before it is destroyed, since the watchdog may cancel it at any moment in between.
 */
#include "ai/HttpExchange.h"

#include "ai/JsonText.h"
#include "ai/UrlOrigin.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
/** Cancels the stream in flight when the deadline passes or the caller asks to stop: the
    framework's blocking reads only end early through a cancel from another thread. */
class Watchdog
{
public:
    Watchdog (int deadlineMs, std::function<bool()> stop)
        : deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (1, deadlineMs))),
          shouldStop (std::move (stop)),
          thread ([this] { run(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished = true;
        }
        wake.notify_all();
        // run uses the members, so it must have ended before they go away; destroying a
        // std::thread that is still joinable would also terminate the program.
        thread.join();
    }

    /** Watches `stream` until the next call; false when the watchdog has already fired. */
    bool watch (juce::WebInputStream* stream)
    {
        const std::lock_guard<std::mutex> guard (lock);
        current = stream;
        return fired == HttpExchange::Outcome::replied;
    }

    /** replied while it has not fired, else timedOut or cancelled. */
    HttpExchange::Outcome firedAs()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return fired;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard (lock);

        while (! finished)
        {
            // Wakes about every 20 ms to poll, or at once when the destructor notifies. A spurious
            // wake-up only costs one more check.
            wake.wait_for (guard, std::chrono::milliseconds (20));
            if (finished)
                break;

            const auto timedOut = std::chrono::steady_clock::now() >= deadline;
            const auto stop = ! timedOut && shouldStop != nullptr && shouldStop();
            if (! timedOut && ! stop)
                continue;

            // Fires once, then the thread ends. cancel runs with the lock held, so a call of watch
            // (nullptr) waits for it and the stream cannot be destroyed halfway through. With no
            // stream registered, only `fired` is set and the next watch returns false.
            fired = timedOut ? HttpExchange::Outcome::timedOut : HttpExchange::Outcome::cancelled;
            if (current != nullptr)
                current->cancel();
            break;
        }
    }

    const std::chrono::steady_clock::time_point deadline;
    const std::function<bool()> shouldStop;

    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    HttpExchange::Outcome fired = HttpExchange::Outcome::replied;
    juce::WebInputStream* current = nullptr;

    // Must stay the last member: members are initialised in the order of their declaration, and
    // run uses the lock, the flags and the deadline as soon as the thread starts.
    std::thread thread;
};

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebAddress (const juce::String& url)
{
    const auto origin = UrlOrigin::parse (url);
    return origin.valid && (origin.scheme == "https" || origin.scheme == "http");
}

struct Hop
{
    juce::String url;
    bool post;
    bool withCredentials;
};

juce::String headerText (const HttpExchange::Request& request, bool withCredentials)
{
    auto lines = request.headers;
    if (withCredentials)
        lines.addArray (request.credentialHeaders);
    return lines.joinIntoString ("\r\n");
}

/** Reads the reply into `reply`, up to the cap. */
void readBody (juce::WebInputStream& stream, size_t cap, HttpExchange::Reply& reply)
{
    juce::MemoryBlock data;
    char chunk[8192];

    while (! stream.isExhausted())
    {
        const auto got = stream.read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;

        data.append (chunk, (size_t) got);
        // A body of exactly `cap` bytes still counts as whole. With a cap of 65536, eight full
        // chunks of 8192 pass, and one byte more marks the reply tooLarge and is cut off.
        if (data.getSize() > cap)
        {
            data.setSize (cap);
            reply.outcome = HttpExchange::Outcome::tooLarge;
            break;
        }
    }

    reply.body = JsonText::decode (data.getData(), data.getSize());
}
} // namespace

HttpExchange::Reply HttpExchange::perform (const Request& request, const std::function<bool()>& shouldStop)
{
    Reply reply;
    Watchdog watchdog (request.limits.deadlineMs, shouldStop);

    const auto firstOrigin = UrlOrigin::parse (request.url);
    Hop hop { request.url, request.post, firstOrigin.mayCarryCredentials() };

    for (int redirects = 0;; ++redirects)
    {
        // Only the web: a redirect must not turn the request into a read of a local file.
        if (! isWebAddress (hop.url))
        {
            reply.outcome = Outcome::noConnection;
            break;
        }

        auto url = juce::URL (hop.url);
        if (hop.post)
            url = url.withPOSTData (request.body);

        juce::WebInputStream stream (url, false);
        // The framework follows no redirects itself, so that this loop can decide for each hop
        // which headers go along.
        stream.withExtraHeaders (headerText (request, hop.withCredentials))
            .withConnectionTimeout (request.limits.connectTimeoutMs)
            .withNumRedirectsToFollow (0);

        // False means the watchdog has fired already. Its loop is over by then, so the pointer
        // just registered is not used.
        if (! watchdog.watch (&stream))
            break;

        const auto connected = stream.connect (nullptr);
        const auto status = connected ? stream.getStatusCode() : 0;

        if (status == 0)
        {
            watchdog.watch (nullptr);
            reply.outcome = Outcome::noConnection;
            break;
        }

        const auto location = stream.getResponseHeaders()["Location"];
        // Past the limit the redirect itself counts as the reply: with maximumRedirects at 5, the
        // sixth one is returned with its 3xx status and body.
        if (isRedirect (status) && location.isNotEmpty() && redirects < request.limits.maximumRedirects)
        {
            watchdog.watch (nullptr);
            const auto next = resolveLocation (hop.url, location);
            const auto nextOrigin = UrlOrigin::parse (next);

            // A 303, and a 301 or 302 after a POST, turn into a GET, as browsers and curl do.
            const auto keepsMethod = status == 307 || status == 308;
            // Both flags can only go from true to false. After a hop to another host and back, the
            // last request still goes without credentials, and a POST once turned into a GET stays
            // a GET.
            hop = { next, hop.post && keepsMethod,
                    hop.withCredentials && nextOrigin.sameOrigin (firstOrigin) && nextOrigin.mayCarryCredentials() };
            continue;
        }

        // Set before readBody, which may replace it with tooLarge.
        reply.outcome = Outcome::replied;
        reply.statusCode = status;
        readBody (stream, request.limits.maximumReplyBytes, reply);
        watchdog.watch (nullptr);
        break;
    }

    // A cancelled stream looks like a lost connection or a short body, so a firing overrides what
    // the loop recorded.
    const auto fired = watchdog.firedAs();
    if (fired != Outcome::replied)
        reply.outcome = fired;

    return reply;
}

// `base` must contain "://". A plain relative target replaces what follows the last slash of the
// base's path: path "/v1/a/b?x=1" and target "c" give "/v1/a/c".
juce::String HttpExchange::resolveLocation (const juce::String& base, const juce::String& location)
{
    const auto target = location.trim();

    if (target.contains ("://"))
        return target;

    const auto schemeEnd = base.indexOf ("://");
    const auto scheme = base.substring (0, schemeEnd);

    if (target.startsWith ("//"))
        return scheme + ":" + target;

    const auto authorityStart = schemeEnd + 3;
    auto pathStart = base.indexOfAnyOf ("/?#", authorityStart);
    if (pathStart < 0)
        pathStart = base.length();
    const auto root = base.substring (0, pathStart);

    if (target.startsWithChar ('/'))
        return root + target;

    auto path = base.substring (pathStart).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    path = path.upToLastOccurrenceOf ("/", true, false);
    if (path.isEmpty())
        path = "/";
    return root + path + target;
}
