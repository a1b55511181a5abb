/*
 * Provides the servers and the waiting that the update tests share. The check finds its server
 * through an environment variable of the process, so the last address set counts, and destroying
 * an UpdateServer does not restore the earlier one. StallingServer leaves the variable alone; its
 * user must pass baseUrl() to pointUpdateCheckAt.
 */
#include "UpdateTestSupport.h"

#include "helpers/ClosedPort.h"
#include "helpers/TestHome.h"

#include <chrono>
#include <cstdlib>

namespace orvantis::test
{
void pointUpdateCheckAt (const juce::String& base)
{
    ::setenv ("ORVANTIS_UPDATE_SERVER", base.toRawUTF8(), 1);
}

UpdateServer::UpdateServer()
{
    pointUpdateCheckAt (http.baseUrl());
}

void UpdateServer::publish (const juce::String& body)
{
    http.setReply ("/downloads/version.json", LoopbackHttpServer::json (body));
}

void UpdateServer::publishVersion (const juce::String& version)
{
    publish ("{\"version\": \"" + version + "\"}");
}

std::optional<UpdateChecker::Result> checkAndWait (UpdateChecker& checker)
{
    // Shared with the callback, so a result that arrives after the deadline still has somewhere to
    // go. On a timeout the returned optional is empty.
    auto delivered = std::make_shared<std::optional<UpdateChecker::Result>>();
    checker.checkForUpdate ([delivered] (UpdateChecker::Result result) { *delivered = result; });
    runMessageLoopUntil ([&] { return delivered->has_value(); });
    return *delivered;
}

//==============================================================================
StallingServer::StallingServer()
{
    // Port 0 lets the system pick a free one. It is read before the thread starts.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();
    thread = std::thread ([this] { run(); });
}

StallingServer::~StallingServer()
{
    // The flag must be set before the join, because both loops in run() end only on it.
    stopping = true;
    listener.close();
    thread.join();
}

void StallingServer::run()
{
    while (! stopping)
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection == nullptr)
            continue;

        char request[4096];
        connection->waitUntilReady (true, 3000);
        connection->read (request, (int) sizeof (request), false);

        // Only 12 of the promised 4000 body bytes are sent, so the client keeps waiting for the
        // rest.
        const juce::String head ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n{\"version\": ");
        connection->write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
        stalled = true;

        // The connection stays open, silent, until the test ends.
        while (! stopping)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

juce::String addressWithoutListener()
{
    return "http://127.0.0.1:" + juce::String (closedLoopbackPort());
}
} // namespace orvantis::test
