#include "LoopbackHttpServer.h"

#include <chrono>

namespace orvantis::test
{
namespace
{
// Limits each single wait for more bytes, not the request as a whole.
constexpr int ioTimeoutMs = 3000;

// Codes not listed, such as 303 and 503, get the neutral word "Status"; the number beside it is
// what carries the meaning.
juce::String reasonPhrase (int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void writeAll (juce::StreamingSocket& connection, const juce::MemoryBlock& data)
{
    connection.write (data.getData(), (int) data.getSize());
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system choose a free port, so several servers can run side by side.
    if (listener.createListener (0, "127.0.0.1"))
        boundPort = listener.getBoundPort();

    // Started last, so the thread finds the listener and port already set.
    thread = std::thread ([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag is set before the listener closes, so the thread sees it when its wait ends. The
    // join comes last because the thread uses this object's members until it returns.
    stopping = true;
    listener.close();
    thread.join();
}

juce::String LoopbackHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + juce::String (boundPort);
}

void LoopbackHttpServer::setReply (const juce::String& path, const Reply& reply)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Registering a path again replaces its reply, which lets one test go through several in turn.
    replies[path] = reply;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Returns a copy made under the lock, so callers can read it while the server goes on
    // recording.
    return received;
}

int LoopbackHttpServer::requestCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) received.size();
}

LoopbackHttpServer::Reply LoopbackHttpServer::json (const juce::String& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

void LoopbackHttpServer::run()
{
    while (! stopping)
    {
        // Waits at most 50 ms at a time, so the stop flag is noticed soon even when nobody
        // connects.
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        // Owned by this round of the loop: the connection closes when the round ends, after the
        // reply or without one.
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection != nullptr && ! stopping)
            serve (*connection);
    }
}

void LoopbackHttpServer::sleepUnlessStopping (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    // Sleeps in steps of 10 ms so that a long delay does not hold up the destructor.
    while (! stopping && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

bool LoopbackHttpServer::readRequest (juce::StreamingSocket& connection, Request& request)
{
    juce::MemoryBlock data;
    char chunk[4096];
    // Stays negative until the empty line after the headers is found; from then on it is the
    // offset of the body's first byte.
    int headerEnd = -1;
    bool continueSent = false;
    int contentLength = 0;

    for (;;)
    {
        if (headerEnd < 0)
        {
            const auto text = data.toString();
            headerEnd = text.indexOf ("\r\n\r\n");
            if (headerEnd >= 0)
            {
                const auto lines = juce::StringArray::fromLines (text.substring (0, headerEnd));
                const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
                request.method = requestLine[0];
                request.target = requestLine[1];
                for (int i = 1; i < lines.size(); ++i)
                    request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                         lines[i].fromFirstOccurrenceOf (":", false, false).trim());
                // Without a Content-Length header this is 0, so a GET is complete as soon as its
                // headers are.
                contentLength = request.headers["Content-Length"].getIntValue();
                // Steps over the four characters of the empty line. The index is used as a byte
                // offset further down, which holds for ASCII headers.
                headerEnd += 4;
            }
        }

        if (headerEnd >= 0)
        {
            // A client that sends this header may hold its body back until it is told to go on.
            // The flag keeps the answer from being sent again on later rounds.
            if (! continueSent && request.headers["Expect"].equalsIgnoreCase ("100-continue"))
            {
                const juce::String go ("HTTP/1.1 100 Continue\r\n\r\n");
                connection.write (go.toRawUTF8(), (int) go.getNumBytesAsUTF8());
                continueSent = true;
            }

            // With headers ending at byte 200 and a length of 50, the request is complete once 250
            // bytes are in.
            if ((int) data.getSize() - headerEnd >= contentLength)
            {
                request.body = juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + headerEnd, contentLength);
                request.raw = data.toString();
                return true;
            }
        }

        if (connection.waitUntilReady (true, ioTimeoutMs) != 1)
            return false;

        // The false argument takes whatever has arrived; waiting for a full chunk would stall on a
        // short request.
        const auto got = connection.read (chunk, (int) sizeof (chunk), false);
        if (got <= 0)
            return false;
        data.append (chunk, (size_t) got);
    }
}

void LoopbackHttpServer::serve (juce::StreamingSocket& connection)
{
    Request request;
    // An incomplete request is neither recorded nor answered.
    if (! readRequest (connection, request))
        return;
    request.receivedAtMs = juce::Time::getMillisecondCounterHiRes();

    Reply reply;
    {
        // Held for recording and lookup only, and released before the delay, so a test can query
        // the server while a slow reply is pending.
        const std::lock_guard<std::mutex> guard (lock);
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // the list.
        received.push_back (request);
        // Replies are matched without the query, while the recorded target keeps it.
        const auto path = request.target.upToFirstOccurrenceOf ("?", false, false);
        const auto found = replies.find (path);
        if (found != replies.end())
            reply = found->second;
        else
            reply = json ("{\"error\": \"no such path\"}", 404);
    }

    if (reply.delayMs > 0)
        sleepUnlessStopping (reply.delayMs);

    // Returning here closes the connection with nothing sent.
    if (reply.noReply || stopping)
        return;

    // Converted first because the announced length counts UTF-8 bytes, not characters.
    const auto body = reply.body.toStdString();
    // A truncated reply promises 1000 bytes more than follow: a 30-byte body is announced as 1030,
    // and the client sees the connection close early.
    const auto announced = reply.truncated ? body.size() + 1000 : body.size();

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " " << reasonPhrase (reply.status) << "\r\n"
         << "Content-Type: " << reply.contentType << "\r\n"
         << "Content-Length: " << (int) announced << "\r\n"
         << "Connection: close\r\n";
    for (const auto& line : reply.headers)
        head << line << "\r\n";
    head << "\r\n";

    juce::MemoryBlock data (head.toRawUTF8(), head.getNumBytesAsUTF8());
    data.append (body.data(), body.size());
    writeAll (connection, data);
}
} // namespace orvantis::test
