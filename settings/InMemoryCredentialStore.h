#pragma once

#include "settings/CredentialStore.h"

#include <map>

/** A credential store that keeps keys in memory: for tests, and for code that must never reach
    the system's store. It can be told to fail, to stand in for a store that cannot be reached or
    that refuses one kind of operation. Thread-safe. */
class InMemoryCredentialStore final : public CredentialStore
{
public:
    Result getKey (const juce::String& providerId) override;
    Result setKey (const juce::String& providerId, const juce::String& key) override;
    Result removeKey (const juce::String& providerId) override;

    /** Makes every later operation of the given kinds answer `status` without touching the keys;
        `Status::ok` restores normal work. */
    void failReads (Status status);
    void failWrites (Status status);
    void failRemovals (Status status);

    /** The keys held now, by provider id (what a test checks). */
    std::map<juce::String, juce::String> getAllKeys() const;

    /** How many operations reached the store (failed ones included). */
    int getNumCalls() const;

private:
    Result failure (Status status) const;

    mutable juce::CriticalSection lock;
    std::map<juce::String, juce::String> keys;
    Status readStatus = Status::ok, writeStatus = Status::ok, removeStatus = Status::ok;
    int calls = 0;
};
