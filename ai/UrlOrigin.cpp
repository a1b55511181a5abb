/*
 * Splits an address by hand into scheme, host and port and compares such origins. parse fills the
 * fields as it goes and sets valid only at its very end, so a rejected address may hold partial
 * values. The queries therefore test valid before they trust a field.
 */
#include "ai/UrlOrigin.h"

namespace
{
bool isHostCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isIpv6Character (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// Empty text fails, which is how parse rejects an address with no host.
bool allOf (const juce::String& text, bool (*test) (juce::juce_wchar))
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! test (*p))
            return false;
    return text.isNotEmpty();
}

int defaultPort (const juce::String& scheme)
{
    if (scheme == "https")
        return 443;
    if (scheme == "http")
        return 80;
    return 0;
}
} // namespace

UrlOrigin UrlOrigin::parse (const juce::String& url)
{
    UrlOrigin origin;
    const auto text = url.trim();
    const auto schemeEnd = text.indexOf ("://");
    if (schemeEnd <= 0)
        return origin;

    origin.scheme = text.substring (0, schemeEnd).toLowerCase();
    if (! allOf (origin.scheme, [] (juce::juce_wchar c) { return c >= 'a' && c <= 'z'; }))
        return origin;

    auto rest = text.substring (schemeEnd + 3);
    // The authority stops at the first slash, question mark or hash, so a colon or "@" later in
    // the path or query plays no part.
    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = (authorityEnd < 0 ? rest : rest.substring (0, authorityEnd)).toLowerCase();

    // A user part ("name@host") is how an address hides its real host from a quick look.
    if (authority.containsChar ('@') || authority.containsChar ('\\'))
        return origin;

    juce::String portText;
    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');
        if (close < 0)
            return origin;
        origin.host = authority.substring (1, close);
        const auto after = authority.substring (close + 1);
        if (after.isNotEmpty() && ! after.startsWithChar (':'))
            return origin;
        portText = after.fromFirstOccurrenceOf (":", false, false);
        if (! allOf (origin.host, isIpv6Character))
            return origin;
    }
    else
    {
        // In "a:b:80" the last colon splits off 80 and leaves "a:b", which the host character test
        // then refuses.
        const auto colon = authority.lastIndexOfChar (':');
        origin.host = colon < 0 ? authority : authority.substring (0, colon);
        portText = colon < 0 ? juce::String() : authority.substring (colon + 1);
        if (origin.host.endsWithChar ('.'))
            origin.host = origin.host.dropLastCharacters (1);
        if (! allOf (origin.host, isHostCharacter))
            return origin;
    }

    if (portText.isNotEmpty())
    {
        // Five digits at most keep the number within an int; the range check then refuses 0 and
        // 65536. A colon with nothing after it counts as no port.
        if (! portText.containsOnly ("0123456789") || portText.length() > 5)
            return origin;
        origin.port = portText.getIntValue();
        if (origin.port <= 0 || origin.port > 65535)
            return origin;
    }
    else
    {
        // Schemes other than https and http get port 0 yet still parse as valid.
        origin.port = defaultPort (origin.scheme);
    }

    origin.valid = true;
    return origin;
}

bool UrlOrigin::isLoopback() const
{
    if (! valid)
        return false;

    if (host == "localhost" || host == "::1")
        return true;

    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return true;
}

bool UrlOrigin::sameHostAndPort (const UrlOrigin& other) const
{
    return valid && other.valid && host == other.host && port == other.port;
}

bool UrlOrigin::sameOrigin (const UrlOrigin& other) const
{
    return sameHostAndPort (other) && scheme == other.scheme;
}
