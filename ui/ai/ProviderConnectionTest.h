#pragma once

#include "core/engines/BackgroundJobs.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** One connection test of the provider window: a tiny chat request for an ordinary entry, the
    allowance query for the hosted service (so no generation is used up).

    The request is a job of the window's job owner: the window's closing cancels it and drops
    its result. Every outcome carries the entry and the form showing it that the test was
    started for, so a late result can be told from one for the form now shown. No outcome text
    holds the key or the endpoint's query. Message thread only. */
class ProviderConnectionTest
{
public:
    /** What the form held when the button was pressed. */
    struct Target
    {
        juce::String providerId;
        int formSerial = 0; ///< which loading of the form the values came from
        juce::String type;
        juce::String endpoint;
        juce::String model;
        juce::String key;
        juce::String storedKey; ///< kept out of every text too, when the form holds another key
    };

    /** What the status label and, for a failed chat request, an alert show. */
    struct Outcome
    {
        juce::String providerId;
        int formSerial = 0;
        bool ok = false;
        juce::String status;
        juce::Colour statusColour;
        juce::String alertMessage; ///< empty: no alert
    };

    using Completion = std::function<void (const Outcome&)>;

    /** True when the test of this entry asks for the allowance: the built-in hosted entry, or
        an endpoint on the hosted service's host and port. */
    static bool usesAllowanceQuery (const Target& target);

    /** Starts the test as a job of `owner`; `onDone` runs once on the message thread, unless the
        owner has retired by then. A test that cannot start reports at once, still by a posted
        call. */
    static void start (BackgroundJobs::Owner& owner, const Target& target, Completion onDone);

    static constexpr const char* userText = "Reply with just the word 'OK'";
    static constexpr const char* systemText = "You are a test assistant";

private:
    static void startAllowanceQuery (BackgroundJobs::Owner& owner, const Target& target, Completion onDone);
    static void startChatRequest (BackgroundJobs::Owner& owner, const Target& target, Completion onDone);
};
