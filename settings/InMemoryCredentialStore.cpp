/*
 * Keeps provider keys in a map in memory and can be told to fail, separately for lookups, writes
 * and removals. Each store operation takes the lock, counts the call and then checks its set
 * status before it touches the map, so a refused call is counted but changes no key.
 */
#include "settings/InMemoryCredentialStore.h"

CredentialStore::Result InMemoryCredentialStore::failure (Status status) const
{
    return { status, {}, status == Status::unavailable ? "the test store is unavailable" : "the test store refused" };
}

CredentialStore::Result InMemoryCredentialStore::getKey (const juce::String& providerId)
{
    const juce::ScopedLock sl (lock);
    ++calls;

    if (readStatus != Status::ok)
        return failure (readStatus);

    const auto found = keys.find (providerId);
    if (found == keys.end())
        return { Status::notFound, {}, {} };

    return { Status::ok, found->second, {} };
}

CredentialStore::Result InMemoryCredentialStore::setKey (const juce::String& providerId, const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    ++calls;

    if (writeStatus != Status::ok)
        return failure (writeStatus);

    // An empty key is stored like any other, and a later lookup reports it as `ok`, not
    // `notFound`.
    keys[providerId] = key;
    return { Status::ok, {}, {} };
}

CredentialStore::Result InMemoryCredentialStore::removeKey (const juce::String& providerId)
{
    const juce::ScopedLock sl (lock);
    ++calls;

    if (removeStatus != Status::ok)
        return failure (removeStatus);

    // `erase` returns the number of entries removed, 0 or 1, so removing the same id twice gives
    // `ok` and then `notFound`.
    return { keys.erase (providerId) > 0 ? Status::ok : Status::notFound, {}, {} };
}

// The status holds for every later lookup until it is set again; `ok` restores normal answers,
// with the stored keys intact.
void InMemoryCredentialStore::failReads (Status status)
{
    const juce::ScopedLock sl (lock);
    readStatus = status;
}

void InMemoryCredentialStore::failWrites (Status status)
{
    const juce::ScopedLock sl (lock);
    writeStatus = status;
}

void InMemoryCredentialStore::failRemovals (Status status)
{
    const juce::ScopedLock sl (lock);
    removeStatus = status;
}

// Returns a copy taken under the lock. It ignores the set failures and is not counted as a call.
std::map<juce::String, juce::String> InMemoryCredentialStore::getAllKeys() const
{
    const juce::ScopedLock sl (lock);
    return keys;
}

int InMemoryCredentialStore::getNumCalls() const
{
    const juce::ScopedLock sl (lock);
    return calls;
}
