#pragma once

namespace orvantis::test
{
/** A port on 127.0.0.1 where nothing listens, the same one for the whole process. It stays bound
    (never listening) until the process ends, so every connection to it is refused and no other
    test process running beside this one can take it and answer in its place. */
int closedLoopbackPort();
} // namespace orvantis::test
