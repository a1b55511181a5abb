#pragma once

#include "settings/CredentialStore.h"

#include <map>
#include <memory>

/** Keeps the "apiKey" of the provider entries in step with the credential store.

    It remembers, per provider id, what the store is known to hold, so a save only talks to the
    store about keys that changed, and a key that could not be read is never deleted: an entry
    whose stored key is unknown keeps it until the user gives that entry a new one. Once the
    store turns out to be unreachable it is left alone for the rest of the session (keys stay in
    memory) and the log says so once. No key is ever logged.

    Not thread-safe: the settings store calls it with its own lock held. */
class ProviderKeyVault
{
public:
    explicit ProviderKeyVault (std::shared_ptr<CredentialStore> store);

    struct RestoreOutcome
    {
        bool keyFoundInFile = false;     ///< some entry of the file carried a key
        bool keyStillInFileOnly = false; ///< such a key could not be put into the store
    };

    /** Load side: every entry of `providers` (the "llmProviders" array) whose file copy holds a
        key puts it into the store; then every entry's "apiKey" is set to the stored key. Entries
        whose id was already restored are skipped, so it can run again after entries were added. */
    RestoreOutcome restoreKeys (const juce::var& providers);

    /** Save side: every entry's non-empty key is written to the store (unless the store already
        holds it), and an entry whose key was emptied has its stored key deleted; a stored key this
        session never saw (it could not be read, or was never looked up) is never deleted. False
        when the store answered but refused one of these writes or deletions; a store that cannot
        be reached at all keeps the keys in memory, as designed, and does not count as refusing. */
    bool storeKeys (const juce::var& providers);

    /** Every key the store holds now for an entry of `providers`, and every key this session
        saw stored (that of an entry removed since included): what no file may carry. A key
        may be listed more than once. */
    juce::StringArray heldKeys (const juce::var& providers);

    /** Deletes the stored key of a removed entry. */
    void forgetKey (const juce::String& providerId);

    /** False when the entry's stored key could not be read, so an empty key in memory says
        nothing about whether the entry has one. */
    bool isKeyKnown (const juce::String& providerId) const;

    /** True once the store turned out to be unreachable: keys then live only as long as this
        process. */
    bool keepsKeysInMemoryOnly() const noexcept { return storeUnavailable; }

private:
    enum class Known
    {
        absent,
        stored,
        unreadable
    };

    struct KnownKey
    {
        Known state = Known::absent;
        juce::String key;
    };

    bool storeIsUsable() const noexcept { return ! storeUnavailable; }
    bool handleFailure (const juce::String& action, const juce::String& providerId, const CredentialStore::Result& result);

    std::shared_ptr<CredentialStore> store;
    std::map<juce::String, KnownKey> known;
    bool storeUnavailable = false;
};
