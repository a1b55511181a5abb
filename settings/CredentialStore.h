#pragma once

#include <juce_core/juce_core.h>

/** Where language-model API keys rest: one secret per provider id.

    Every operation tells "done" and "nothing stored under that id" apart from a failure, and a
    failure of a store that cannot be reached at all (`unavailable`) apart from one operation
    that went wrong (`failed`). Implementations never log or keep a key anywhere but in the
    store itself. */
class CredentialStore
{
public:
    enum class Status
    {
        ok,          ///< done (for a lookup: a key was found)
        notFound,    ///< nothing is stored under the id
        unavailable, ///< no store can be reached in this session
        failed       ///< the store answered, but this operation failed
    };

    struct Result
    {
        Status status = Status::notFound;
        juce::String key;    ///< the key found by `getKey`; empty otherwise
        juce::String detail; ///< why it failed, for the log; never holds a key
    };

    virtual ~CredentialStore() = default;

    /** The key stored under the provider id. */
    virtual Result getKey (const juce::String& providerId) = 0;

    /** Stores the key under the provider id, replacing a stored one. */
    virtual Result setKey (const juce::String& providerId, const juce::String& key) = 0;

    /** Deletes the key stored under the provider id; `notFound` when there was none. */
    virtual Result removeKey (const juce::String& providerId) = 0;

    /** True for the two failure kinds. */
    static bool isFailure (Status status) noexcept { return status == Status::unavailable || status == Status::failed; }
};
