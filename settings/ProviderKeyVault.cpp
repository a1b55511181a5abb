/*
 * Moves provider API keys between the settings document in memory and the credential store.
 * restoreKeys fills the entries, storeKeys carries edits back, and forgetKey drops one provider's
 * key. They share the map known, which records for each id whether its key is stored, absent or
 * unreadable. That state decides what an empty key means on saving: a deletion when the key was
 * stored, and nothing when it could not be read. restoreKeys should therefore run before
 * storeKeys.
 */
#include "settings/ProviderKeyVault.h"

#include "settings/OVLogger.h"

namespace
{
/** Calls `action` with the id and object of every entry of the array that is an object with a
    non-empty "id". */
template <typename Action> void forEachIdentifiedEntry (const juce::var& providers, Action&& action)
{
    // getArray gives null for a value that is not an array, so a missing or malformed list simply
    // yields no calls.
    if (auto* entries = providers.getArray())
    {
        for (auto& entry : *entries)
        {
            // The var refers to a shared object, so what an action sets on it shows up in the
            // caller's document despite the const reference.
            if (auto* object = entry.getDynamicObject())
            {
                const auto id = object->getProperty ("id").toString();
                if (id.isNotEmpty())
                    action (id, *object);
            }
        }
    }
}

// A value of another type, such as a number, counts as no key.
juce::String storedKeyText (const juce::DynamicObject& entry)
{
    const auto& key = entry.getProperty ("apiKey");
    return key.isString() ? key.toString() : juce::String();
}
} // namespace

ProviderKeyVault::ProviderKeyVault (std::shared_ptr<CredentialStore> storeToUse) : store (std::move (storeToUse)) {}

// Returns true when the result is a failure, after logging it, so callers can update known only on
// success. An unavailable store is logged at the first such answer and not again for each further
// entry, while other failures are logged every time. The lines carry the detail text and never
// result.key.
bool ProviderKeyVault::handleFailure (const juce::String& action, const juce::String& providerId, const CredentialStore::Result& result)
{
    if (! CredentialStore::isFailure (result.status))
        return false;

    if (result.status == CredentialStore::Status::unavailable)
    {
        if (! storeUnavailable)
            OVLogger::getInstance()->logInfo ("SettingsManager - credential store unavailable (" + result.detail
                                              + "); API keys stay in memory for this session and are not written to any file");
        storeUnavailable = true;
    }
    else
    {
        OVLogger::getInstance()->logInfo ("SettingsManager - credential store could not " + action + " the API key of provider "
                                          + providerId + ": " + result.detail);
    }

    return true;
}

// Each id is looked up once. A key found in the document takes precedence and is written to the
// store without asking what the store holds; otherwise the store's key is copied into the entry.
// The outcome tells the caller whether the document held keys and whether one of them could not be
// moved.
ProviderKeyVault::RestoreOutcome ProviderKeyVault::restoreKeys (const juce::var& providers)
{
    RestoreOutcome outcome;

    forEachIdentifiedEntry (providers,
                            [&] (const juce::String& id, juce::DynamicObject& entry)
                            {
                                // A second call, or a second entry with the same id, leaves the
                                // entry's "apiKey" as it is.
                                if (known.find (id) != known.end())
                                    return;

                                const auto keyInFile = storedKeyText (entry);

                                if (keyInFile.isNotEmpty())
                                {
                                    outcome.keyFoundInFile = true;

                                    // An unusable store is given a made-up unavailable result, so
                                    // both cases go through the same failure branch below.
                                    const auto result = storeIsUsable()
                                        ? store->setKey (id, keyInFile)
                                        : CredentialStore::Result { CredentialStore::Status::unavailable, {}, {} };

                                    if (result.status == CredentialStore::Status::ok)
                                    {
                                        known[id] = { Known::stored, keyInFile };
                                    }
                                    else
                                    {
                                        handleFailure ("save", id, result);
                                        // Marked unreadable although the key is at hand: storeKeys
                                        // then tries to save it again, and clearing it later does
                                        // not delete a key in the store that was never seen. The
                                        // flag below warns that the document holds the only copy.
                                        known[id] = { Known::unreadable, {} };
                                        outcome.keyStillInFileOnly = true;
                                    }

                                    entry.setProperty ("apiKey", keyInFile);
                                    return;
                                }

                                if (! storeIsUsable())
                                {
                                    // The entry gets an empty key, but the unreadable state keeps
                                    // storeKeys from taking that for a deletion.
                                    known[id] = { Known::unreadable, {} };
                                    entry.setProperty ("apiKey", juce::String());
                                    return;
                                }

                                const auto result = store->getKey (id);

                                if (result.status == CredentialStore::Status::ok)
                                    known[id] = { Known::stored, result.key };
                                else if (result.status == CredentialStore::Status::notFound)
                                    known[id] = { Known::absent, {} };
                                else
                                {
                                    handleFailure ("read", id, result);
                                    known[id] = { Known::unreadable, {} };
                                }

                                entry.setProperty ("apiKey", result.status == CredentialStore::Status::ok ? result.key : juce::String());
                            });

    return outcome;
}

// Returns false only when the store answered failed for some entry. An unavailable store does not
// count, so the result can be true with nothing written.
bool ProviderKeyVault::storeKeys (const juce::var& providers)
{
    bool allStored = true;
    auto refused = [&allStored] (const CredentialStore::Result& result)
    {
        if (result.status == CredentialStore::Status::failed)
            allStored = false;
    };

    forEachIdentifiedEntry (providers,
                            [&] (const juce::String& id, juce::DynamicObject& entry)
                            {
                                if (! storeIsUsable())
                                    return;

                                const auto key = entry.getProperty ("apiKey").toString();
                                const auto found = known.find (id);
                                const bool everKnown = found != known.end();

                                if (key.isNotEmpty())
                                {
                                    // An unchanged key costs no store access. With "a" stored,
                                    // saving "a" returns here, while "b" goes on to setKey.
                                    if (everKnown && found->second.state == Known::stored && found->second.key == key)
                                        return;

                                    const auto result = store->setKey (id, key);
                                    refused (result);
                                    // After a failure known keeps its old record, which still
                                    // differs from the new key, so the next save tries again.
                                    if (! handleFailure ("save", id, result))
                                        known[id] = { Known::stored, key };
                                    return;
                                }

                                // An emptied key deletes the stored one. A key this session never saw in the store (one
                                // that could not be read, or an entry whose key was never looked up) is kept.
                                if (! everKnown || found->second.state != Known::stored)
                                    return;

                                const auto result = store->removeKey (id);
                                refused (result);
                                // A failed deletion leaves the state at stored, so the next save
                                // with an empty key repeats it.
                                if (! handleFailure ("delete", id, result))
                                    known[id] = { Known::absent, {} };
                            });

    return allStored;
}

// Joins the keys remembered in known, including those of providers no longer in the list, with
// what the store holds now. A key found in both places appears twice, so the size of the list is
// not a count of providers.
juce::StringArray ProviderKeyVault::heldKeys (const juce::var& providers)
{
    juce::StringArray keys;
    for (const auto& [id, knownKey] : known)
        if (knownKey.state == Known::stored)
            keys.add (knownKey.key);

    forEachIdentifiedEntry (providers,
                            [&] (const juce::String& id, juce::DynamicObject&)
                            {
                                if (! storeIsUsable())
                                    return;

                                // Another instance may have stored a key since this one looked.
                                const auto result = store->getKey (id);
                                if (result.status == CredentialStore::Status::ok)
                                    keys.add (result.key);
                                else
                                    handleFailure ("read", id, result);
                            });
    return keys;
}

// Asks the store to remove the key whatever known says, unlike storeKeys, which deletes only a key
// it has seen. If that fails, the id becomes unreadable, as the store may still hold the key.
void ProviderKeyVault::forgetKey (const juce::String& providerId)
{
    // Indexing known with an empty id would add a record for it.
    if (providerId.isEmpty())
        return;

    if (! storeIsUsable())
    {
        known[providerId] = { Known::unreadable, {} };
        return;
    }

    const auto result = store->removeKey (providerId);
    if (handleFailure ("delete", providerId, result))
        known[providerId] = { Known::unreadable, {} };
    else
        known[providerId] = { Known::absent, {} };
}

bool ProviderKeyVault::isKeyKnown (const juce::String& providerId) const
{
    const auto found = known.find (providerId);
    // An id that was never looked up, such as a new entry, counts as known; false means that a
    // lookup, a move out of the document or a removal did not succeed.
    return found == known.end() || found->second.state != Known::unreadable;
}
