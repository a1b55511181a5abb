#pragma once

#include <juce_core/juce_core.h>

/** The scheme, host and port of an address, read strictly: what decides whether a request may
    carry a key and whether a redirect stays with the same service. */
struct UrlOrigin
{
    juce::String scheme; ///< lower case, "https" or "http" for addresses we talk to
    juce::String host;   ///< lower case, without brackets or a trailing dot
    int port = 0;        ///< the explicit port, else 443 for https and 80 for http
    bool valid = false;  ///< false for anything not plainly scheme://host[:port][/...]

    static UrlOrigin parse (const juce::String& url);

    bool isSecure() const noexcept { return valid && scheme == "https"; }

    /** "localhost", 127.x.x.x or ::1. */
    bool isLoopback() const;

    /** Same host (letter case aside) and same port. */
    bool sameHostAndPort (const UrlOrigin& other) const;

    /** Same scheme, host and port. */
    bool sameOrigin (const UrlOrigin& other) const;

    /** A key may go to this address: https, or a loopback address. */
    bool mayCarryCredentials() const { return valid && (isSecure() || (scheme == "http" && isLoopback())); }
};
