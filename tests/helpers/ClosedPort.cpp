#include "helpers/ClosedPort.h"

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvantis::test
{
namespace
{
#if ! JUCE_WINDOWS
/** A socket bound to a free loopback port. Without SO_REUSEADDR, so no later bind of any
    process, explicit or by the system's choice, can share the port with it. */
class HeldPort
{
public:
    HeldPort()
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (handle >= 0 && ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    ~HeldPort()
    {
        if (handle >= 0)
            ::close (handle);
    }

    HeldPort (const HeldPort&) = delete;
    HeldPort& operator= (const HeldPort&) = delete;

    int port = 0;

private:
    int handle = -1;
};
#endif
} // namespace

int closedLoopbackPort()
{
#if JUCE_WINDOWS
    // A port just given back: another process may take it again, which the held port rules out.
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const auto port = probe.getBoundPort();
    probe.close();
    return port;
#else
    static const HeldPort held;
    return held.port;
#endif
}
} // namespace orvantis::test
