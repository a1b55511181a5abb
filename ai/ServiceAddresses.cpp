/*
 * Resolves the base addresses from a process-wide pair of overrides, falling back to the built-in
 * values while an override is empty. Reads and writes take the same mutex, and callers receive
 * their own string, so an address stays usable after the lock is released.
 */
#include "ai/ServiceAddresses.h"

#include "ai/UrlOrigin.h"

#include <mutex>

namespace
{
constexpr const char* builtInGeminiBase = "https://generativelanguage.googleapis.com";

struct Overrides
{
    std::mutex lock;
    juce::String hostedBase;
    juce::String geminiBase;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

juce::String withoutTrailingSlash (juce::String base)
{
    // Removes repeated slashes too, so a path such as "/v1/quota" can be appended without doubling
    // one.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}
} // namespace

juce::String ServiceAddresses::hostedServiceBase()
{
    auto& o = overrides();
    const std::lock_guard<std::mutex> guard (o.lock);
    return withoutTrailingSlash (o.hostedBase.isNotEmpty() ? o.hostedBase : juce::String (ORVANTIS_SERVICE_BASE_URL));
}

juce::String ServiceAddresses::geminiApiBase()
{
    auto& o = overrides();
    const std::lock_guard<std::mutex> guard (o.lock);
    return withoutTrailingSlash (o.geminiBase.isNotEmpty() ? o.geminiBase : juce::String (builtInGeminiBase));
}

void ServiceAddresses::overrideForTesting (const juce::String& hostedBase, const juce::String& geminiBase)
{
    auto& o = overrides();
    const std::lock_guard<std::mutex> guard (o.lock);
    o.hostedBase = hostedBase;
    o.geminiBase = geminiBase;
}

bool ServiceAddresses::isHostedServiceUrl (const juce::String& url)
{
    // The scheme is not compared, and an address that does not parse gives false.
    return UrlOrigin::parse (url).sameHostAndPort (UrlOrigin::parse (hostedServiceBase()));
}
