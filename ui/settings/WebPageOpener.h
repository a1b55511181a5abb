#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens web pages (the change log, the download, the web site) in the user's default browser.
    The window's buttons go through here so a test can see which page a click opens without a
    browser being started. Message thread only. */
class WebPageOpener
{
public:
    /** Opens `url` in the default browser, or hands it to the test's replacement. */
    static void open (const juce::String& url);

    /** Replaces the browser for this process; an empty function restores it (tests only). */
    static void replaceForTesting (std::function<void (const juce::String&)> opener);
};
