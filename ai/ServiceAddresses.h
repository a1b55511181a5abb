#pragma once

#include <juce_core/juce_core.h>

/** The base addresses of the services the language-model client talks to on its own (not the
    endpoints the user enters): the maker's hosted service, which the build sets, and the Gemini
    API. This is the one place they come from; tests point them at a server on 127.0.0.1. */
class ServiceAddresses
{
public:
    /** The hosted service's base address without a trailing "/" (ORVANTIS_SERVICE_BASE_URL). */
    static juce::String hostedServiceBase();

    /** The Gemini API's base address without a trailing "/". */
    static juce::String geminiApiBase();

    /** Replaces both for this process; an empty text restores the built-in address. */
    static void overrideForTesting (const juce::String& hostedBase, const juce::String& geminiBase);

    /** True when `url` names the hosted service: its host (letter case aside) and port are the
        hosted base's. */
    static bool isHostedServiceUrl (const juce::String& url);
};
