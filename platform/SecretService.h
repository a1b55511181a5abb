#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** The system's secret store (on Linux the Secret Service, through libsecret): one secret per
    (service, account) pair, under one fixed schema.

    Every call is synchronous and bounded: a store that does not answer within the deadline
    (a prompt nobody answers, a hung daemon) counts as unavailable. When no session bus can be
    reached at all, nothing is started or launched and the answer is `unavailable` at once. */
namespace SecretService
{
enum class Status
{
    ok,
    notFound,
    unavailable,
    failed
};

struct Result
{
    Status status = Status::notFound;
    juce::String secret; ///< the secret found by `lookup`
    juce::String detail; ///< the store's own error text, never a secret
};

Result lookup (const juce::String& service, const juce::String& account);
Result store (const juce::String& service, const juce::String& account, const juce::String& label, const juce::String& secret);
Result clear (const juce::String& service, const juce::String& account);

/** The longest a single call waits for the store. */
constexpr int callDeadlineMs = 15000;
} // namespace SecretService
} // namespace orvantis::platform
