#include "ui/settings/WebPageOpener.h"

#include "settings/OVLogger.h"

namespace
{
std::function<void (const juce::String&)>& replacement()
{
    static std::function<void (const juce::String&)> opener;
    return opener;
}
} // namespace

void WebPageOpener::open (const juce::String& url)
{
    if (auto& opener = replacement())
    {
        opener (url);
        return;
    }

    // Nothing to tell the user when no browser starts: the address is written in the log.
    if (! juce::URL (url).launchInDefaultBrowser())
        OVLogger::getInstance()->logInfo ("Could not open " + url + " in the browser");
}

void WebPageOpener::replaceForTesting (std::function<void (const juce::String&)> opener)
{
    replacement() = std::move (opener);
}
