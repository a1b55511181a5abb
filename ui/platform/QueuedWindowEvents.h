#pragma once

/** Window system events that wait in the framework's own queue with nothing left to prompt it.
    In a host, the framework reads its connection to the X server only when the host reports the
    connection's socket readable. A round trip the plug-in makes itself (asking where the pointer
    is, laying the window out) reads every event that waits on the socket into Xlib's queue; the
    socket is then empty, so a click or a drop would wait there until some later event arrived,
    and the answers to a drop would wait unsent. It does nothing on systems other than Linux. */
class QueuedWindowEvents
{
public:
    /** Handles the events that wait in the framework's queue and sends what it has written.
        Call it on the message thread. */
    static void serve();
};
