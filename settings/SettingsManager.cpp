/*
 * Keeps the program's settings as one JSON tree in memory and mirrors it to config.json.
 * getInstance builds the single store and loads it: the file is read, an old key layout is
 * migrated, provider keys are fetched through the key vault and the hosted provider is ensured.
 * Getters read the tree by path with a default; setters change it under the store's lock and,
 * apart from setTooltipsEnabled and addMidiHistoryEntry, leave writing to a later save(). save()
 * hands the keys to the vault first and writes a copy without them. MIDI phrases live in files of
 * their own, described by entries in the tree.
 */
#include "settings/SettingsManager.h"

#include "platform/PrivateFolder.h"
#include "platform/SafeFiles.h"
#include "platform/SafeJson.h"
#include "platform/UserFolders.h"
#include "settings/BuiltInProviders.h"
#include "settings/MidiHistoryFiles.h"
#include "settings/OVLogger.h"
#include "settings/SecretServiceCredentialStore.h"
#include "settings/SettingsTree.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

// Owns the store; it is set and reset only with instanceLock held.
std::unique_ptr<SettingsManager> SettingsManager::instance;
juce::CriticalSection SettingsManager::instanceLock;

namespace
{
// The same store as instance, published for callers that take no lock; it stays null until loading
// has finished.
std::atomic<SettingsManager*> installedStore { nullptr };
// Guarded by instanceLock. Null means that the system's secret store is used.
std::shared_ptr<CredentialStore> credentialStoreForNextStore;

// A log call made while this thread loads the store reaches the store being loaded.
thread_local SettingsManager* storeBeingLoaded = nullptr;

void logInfo (const juce::String& message)
{
    OVLogger::getInstance()->logInfo (message);
}

void logDebug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

/** True when `file` holds exactly the UTF-8 bytes of `text`. */
bool holdsExactly (const juce::File& file, const juce::String& text)
{
    // The size is compared first, so a file of another length is not read at all.
    if (! file.existsAsFile() || file.getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return false;

    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && bytes.getSize() == text.getNumBytesAsUTF8()
        && std::memcmp (bytes.getData(), text.toRawUTF8(), bytes.getSize()) == 0;
}

/** One pass over the text: String::replace rebuilds the string at every match, which made saving
    a long history quadratic. */
juce::String withCrLfLineEnds (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    std::string converted;
    // Room for about one line break per 16 bytes; more of them only cost a reallocation.
    converted.reserve (utf8.size() + utf8.size() / 16 + 2);

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = utf8[i];
        const auto startsCrLf = c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';

        // The CR of an existing CRLF is dropped and its LF then writes both characters, so
        // "a\r\nb\nc" becomes "a\r\nb\r\nc" and nothing is doubled. A CR on its own is kept.
        if (startsCrLf)
            continue;

        if (c == '\n')
            converted += "\r\n";
        else
            converted += c;
    }

    return juce::String::fromUTF8 (converted.data(), (int) converted.size());
}

/** The copy that goes into the file: no entry carries its key there. */
void blankProviderKeys (juce::var& document)
{
    // Changes the document's own objects in place, so the caller has to pass a deep copy. The
    // property stays, with empty text; parts of an unexpected shape are passed over.
    if (auto* root = document.getDynamicObject())
        if (auto* providers = root->getProperties().getVarPointer ("llmProviders"))
            if (auto* entries = providers->getArray())
                for (auto& entry : *entries)
                    if (auto* object = entry.getDynamicObject())
                        if (object->hasProperty ("apiKey"))
                            object->setProperty ("apiKey", juce::String());
}

// JSON has no notation for NaN or infinity, so such a loop point is kept as 0.
double finiteOrZero (double value)
{
    return std::isfinite (value) ? value : 0.0;
}

// The property names must match those in historyEntryFromVar, or a field comes back as 0 or empty
// text. The returned var holds the reference that keeps the new object alive.
juce::var toVar (const MidiHistoryEntry& entry)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("timestamp", entry.timestamp);
    object->setProperty ("noteCount", entry.noteCount);
    object->setProperty ("minPitch", entry.minPitch);
    object->setProperty ("maxPitch", entry.maxPitch);
    object->setProperty ("durationBars", entry.durationBars);
    object->setProperty ("source", entry.source);
    object->setProperty ("name", entry.name);
    object->setProperty ("tempo", entry.tempo);
    object->setProperty ("sampleRate", entry.sampleRate);
    object->setProperty ("loopStart", entry.loopStart);
    object->setProperty ("loopEnd", entry.loopEnd);
    return juce::var (object);
}

MidiHistoryEntry historyEntryFromVar (juce::DynamicObject& object)
{
    // A missing property yields an empty var, which converts to 0 or an empty string, so entries
    // without some of the fields still load.
    auto value = [&object] (const char* key)
    {
        const auto* found = object.getProperties().getVarPointer (key);
        return found != nullptr ? *found : juce::var();
    };

    MidiHistoryEntry entry;
    entry.timestamp = (juce::int64) value ("timestamp");
    entry.noteCount = (int) value ("noteCount");
    entry.minPitch = (int) value ("minPitch");
    entry.maxPitch = (int) value ("maxPitch");
    entry.durationBars = (double) value ("durationBars");
    entry.source = value ("source").toString();
    entry.name = value ("name").toString();
    entry.tempo = (double) value ("tempo");
    entry.sampleRate = (double) value ("sampleRate");
    entry.loopStart = (double) value ("loopStart");
    entry.loopEnd = (double) value ("loopEnd");
    return entry;
}
} // namespace

//==============================================================================
SettingsManager::SettingsManager (std::shared_ptr<CredentialStore> credentialStore) : keyVault (std::move (credentialStore)) {}

// Saves nothing: changes made since the last save() are lost with the store.
SettingsManager::~SettingsManager() = default;

// The credential store given here serves each SettingsManager created from now on, not one that
// exists already; null goes back to the system's secret store.
void SettingsManager::setCredentialStoreForTesting (std::shared_ptr<CredentialStore> store)
{
    const juce::ScopedLock sl (instanceLock);
    credentialStoreForNextStore = std::move (store);
}

// The published pointer is cleared before the object dies, so getInstance cannot hand it out any
// more. Pointers obtained earlier become invalid, so no other thread may still be using the store.
void SettingsManager::discardInstanceForTesting()
{
    const juce::ScopedLock sl (instanceLock);
    installedStore.store (nullptr, std::memory_order_release);
    instance.reset();
}

// Once loading is done, a call costs one atomic load. The first call builds the store under
// instanceLock while other threads wait there; they find instance set when they get the lock.
SettingsManager* SettingsManager::getInstance()
{
    if (auto* store = installedStore.load (std::memory_order_acquire))
        return store;

    // Must come before the lock: juce::CriticalSection lets the same thread in again, so a nested
    // call would find instance still null and start a second load.
    if (storeBeingLoaded != nullptr)
        return storeBeingLoaded;

    const juce::ScopedLock sl (instanceLock);

    if (instance == nullptr)
    {
        auto credentials =
            credentialStoreForNextStore != nullptr ? credentialStoreForNextStore : std::make_shared<SecretServiceCredentialStore>();
        std::unique_ptr<SettingsManager> store (new SettingsManager (std::move (credentials)));

        // Set only around the load. Other threads have their own null copy and wait for the
        // finished store.
        storeBeingLoaded = store.get();
        store->loadAtFirstUse();
        storeBeingLoaded = nullptr;

        instance = std::move (store);
        // The release pairs with the acquire above, so a thread that sees the pointer also sees
        // everything the load wrote.
        installedStore.store (instance.get(), std::memory_order_release);
    }

    return instance.get();
}

//==============================================================================
juce::File SettingsManager::getConfigFile()
{
    auto folder = orvantis::platform::getConfigFolder().getChildFile ("orvantis");

    if (! orvantis::makeFolder (folder))
    {
        // Never a shared name under /tmp that another user could have made first.
        const auto privateFolder = orvantis::platform::getPrivateTemporaryFolder ("orvantis");
        // If there is no private folder either, the first path is kept, so the caller gets a file
        // name in any case, though not always one that can be written.
        if (privateFolder != juce::File())
            folder = privateFolder;
    }

    return folder.getChildFile ("config.json");
}

// Replaces the whole tree in memory and writes nothing; the caller holds the lock.
void SettingsManager::createDefaultConfig()
{
    const auto providers = BuiltInProviders::makeStandardSet();

    juce::Array<juce::var> entries;
    for (const auto& provider : providers)
        entries.add (BuiltInProviders::toVar (provider));

    auto* ui = new juce::DynamicObject();
    ui->setProperty ("windowWidth", 900);
    ui->setProperty ("windowHeight", 600);
    ui->setProperty ("lastProvider", "gemini");
    // The first entry of the standard set becomes the default, so that set must not be empty.
    ui->setProperty ("defaultProviderId", providers.getReference (0).id);

    auto* logging = new juce::DynamicObject();
    logging->setProperty ("level", "INFO");

    auto* root = new juce::DynamicObject();
    root->setProperty ("llmProviders", entries);
    root->setProperty ("ui", juce::var (ui));
    root->setProperty ("logging", juce::var (logging));
    root->setProperty ("version", "0.1.0");
    root->setProperty ("showTestControls", false);

    configData = juce::var (root);
}

// The order matters: migration turns the old keys into provider entries, restoreKeys then moves
// keys found in the file into the credential store, and ensureHostedProvider judges the default by
// the keys restored. A file that was read is rewritten last, and only if something changed and
// nothing in it would be lost.
void SettingsManager::loadAtFirstUse()
{
    const juce::ScopedLock sl (lock);

    // An earlier version wrote its settings under ~/.config whatever XDG_CONFIG_HOME said: they
    // are read from there until this folder has settings of its own.
    const auto configFile = getConfigFile();
    const auto file = orvantis::platform::locateForReading (configFile);
    // markedForSaving says that the tree differs from the file; mayWriteFile turns false when a
    // rewrite would destroy something held only there.
    bool markedForSaving = false;
    bool mayWriteFile = true;

    // Settings read from the earlier place refer to history files there, which have to come along.
    if (file != configFile)
        adoptEarlierHistory();

    if (! file.exists() || file.isDirectory())
    {
        createDefaultConfig();
        save();
    }
    else if (loadDocumentFromFile (file, mayWriteFile))
    {
        auto* root = configData.getDynamicObject();

        // Only a file with the old key group and no provider list is migrated; with both present
        // the list is used and the old group stays as it is.
        if (root->hasProperty ("apiKeys") && ! root->hasProperty ("llmProviders"))
        {
            migrateFromLegacyConfig();
            markedForSaving = true;
        }

        if (auto* providers = getProviderArray())
        {
            const auto outcome = keyVault.restoreKeys (*providers);
            // A key found in the file calls for a rewrite, because save() leaves the keys out.
            markedForSaving = markedForSaving || outcome.keyFoundInFile;

            if (outcome.keyStillInFileOnly)
            {
                // Rewriting the file now would lose the keys for good once this session ends.
                mayWriteFile = false;
                logInfo ("SettingsManager - API keys in config.json could not be moved to the credential store; "
                         "the file is left as it is for now");
            }
        }
    }

    // May add the hosted entry or change the default; either has to reach the file.
    const bool hostedStepChanged = ensureHostedProvider();

    // Entries that did not come from the file (defaults, the hosted entry) get their stored keys.
    if (auto* providers = getProviderArray())
        keyVault.restoreKeys (*providers);

    if ((markedForSaving || hostedStepChanged) && mayWriteFile)
        save();

    OVLogger::noteLevelSetting (configData);
}

namespace
{
// An empty block counts as blank too, since the loop finds nothing to object to.
bool isBlank (const juce::MemoryBlock& bytes) noexcept
{
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (! juce::CharacterFunctions::isWhitespace ((char) bytes[i]))
            return false;
    return true;
}
} // namespace

// True only when the file's object became configData. In every other case, an exception while
// reading included, the defaults are in place on return. mayWriteFile is only ever set to false
// here, so the caller has to start it as true.
bool SettingsManager::loadDocumentFromFile (const juce::File& file, bool& mayWriteFile)
{
    juce::String problem;
    bool worthKeeping = true;

    try
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            problem = "it cannot be read";
        }
        else
        {
            // Read as bytes: JUCE's text classes must never see invalid UTF-8.
            juce::MemoryBlock bytes;
            in.readIntoMemoryBlock (bytes);
            juce::var parsed;

            if (isBlank (bytes))
            {
                problem = "it is empty";
                // A blank file holds nothing to lose, so it gets no backup and may be overwritten.
                worthKeeping = false;
            }
            else if (const auto result = orvantis::parseJsonBytes (bytes.getData(), bytes.getSize(), parsed); result.failed())
            {
                problem = "it is not valid JSON: " + result.getErrorMessage();
            }
            else if (parsed.getDynamicObject() == nullptr)
            {
                // Valid JSON such as an array or a number is refused too, since the settings are
                // looked up as properties of the root.
                problem = "it holds no JSON object";
            }
            else
            {
                configData = parsed;
                return true;
            }
        }
    }
    catch (...)
    {
        problem = "reading it failed";
    }

    createDefaultConfig();

    // The file may be replaced later only if it is blank or a copy of it was made.
    if (! worthKeeping)
        logInfo ("SettingsManager - config.json is empty; starting from the default settings");
    else if (! keepUnreadableFile (file, problem))
        mayWriteFile = false;

    return false;
}

// Copies rather than moves, so the original stays in place either way. True means that a copy
// exists and the original may be overwritten.
bool SettingsManager::keepUnreadableFile (const juce::File& file, const juce::String& reason)
{
    auto backup = file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"));
    // The stamp is exact to the second, so another backup within the same second needs a different
    // name; false asks for a number without brackets.
    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    if (file.copyFileTo (backup))
    {
        logInfo ("SettingsManager - config.json could not be used (" + reason + "); kept it as " + backup.getFullPathName()
                 + " and started from the default settings");
        return true;
    }

    logInfo ("SettingsManager - config.json could not be used (" + reason
             + ") and no copy of it could be made; "
               "it is left as it is and the default settings are used for now");
    return false;
}

bool SettingsManager::keepsApiKeysOnlyInMemory()
{
    const juce::ScopedLock sl (lock);
    return keyVault.keepsKeysInMemoryOnly();
}

// True only if the file holds the current settings and the credential store refused nothing. The
// lock is held throughout, disk access included, so the tree cannot change between storing the
// keys and writing the text. An exception on the way is logged and reported as false.
bool SettingsManager::save()
{
    const juce::ScopedLock sl (lock);
    juce::File file;

    try
    {
        file = getConfigFile();
        bool keysStored = true;

        // The vault needs the entries with their keys, so it works on configData and not on the
        // blanked copy. Without a provider list there is nothing to refuse and keysStored stays
        // true.
        if (auto* providers = getProviderArray())
            keysStored = keyVault.storeKeys (*providers);

        // clone() copies the nested objects as well. A plain copy of the var would share them, and
        // blanking the keys would empty them in memory.
        auto copy = configData.clone();
        blankProviderKeys (copy);
        // Written over several lines (false) with up to 15 decimal places. The text has to be
        // built the same way each time, or the comparison below would see a change where there is
        // none.
        const auto text = withCrLfLineEnds (juce::JSON::toString (copy, false, 15));

        // Windows restore their controls through the same setters the user moves, each of which
        // saves: a file that already holds the text is left alone, so only a real change waits
        // for the disk.
        const bool written = holdsExactly (file, text) || orvantis::replaceFileText (file, text);
        if (! written)
            logInfo ("SettingsManager::save - FAILED to write config file: " + file.getFullPathName());

        // Reached after a failed write as well, since the settings in memory apply either way.
        OVLogger::noteLevelSetting (configData);
        // A key the store refused makes the result false even though the file was written.
        return written && keysStored;
    }
    catch (...)
    {
        logInfo ("SettingsManager::save - EXCEPTION while saving config");
    }

    return false;
}

//==============================================================================
juce::var* SettingsManager::getProviderArray()
{
    // The var is not checked to be an array, so code that walks the entries tests getArray() or
    // isArray() first. The pointer leads into configData: use it only under the lock, and not
    // after a property was added to the root or the list was replaced.
    if (auto* root = configData.getDynamicObject())
        return root->getProperties().getVarPointer ("llmProviders");

    return nullptr;
}

// Copies the entries out, keys included, so the result stays valid after the lock is gone. A tree
// of the wrong shape gives an empty list, and the log tells which part was wrong.
juce::Array<LLMProviderConfig> SettingsManager::getProviders()
{
    const juce::ScopedLock sl (lock);
    logInfo ("SettingsManager::parseProvidersFromConfig - Starting parse");

    juce::Array<LLMProviderConfig> providers;
    auto* root = configData.getDynamicObject();
    auto* stored = getProviderArray();

    if (root == nullptr)
        logInfo ("SettingsManager::parseProvidersFromConfig - configData is not an object");
    else if (stored == nullptr)
        logInfo ("SettingsManager::parseProvidersFromConfig - llmProviders property not found");
    else if (! stored->isArray())
        logInfo ("SettingsManager::parseProvidersFromConfig - llmProviders is not an array");
    else
    {
        const auto* entries = stored->getArray();
        logInfo ("SettingsManager::parseProvidersFromConfig - Found array with " + juce::String (entries->size()) + " providers");

        for (const auto& entry : *entries)
        {
            // An entry that is no object is left out of the result but stays in the settings.
            if (entry.getDynamicObject() == nullptr)
                continue;

            const auto provider = BuiltInProviders::fromVar (entry);
            providers.add (provider);
            logDebug ("SettingsManager::parseProvidersFromConfig - Parsed provider: " + provider.name + " (ID: " + provider.id + ")");
        }
    }

    logInfo ("SettingsManager::parseProvidersFromConfig - Returning " + juce::String (providers.size()) + " providers");
    return providers;
}

// Takes three fields straight from each entry, so no key is copied into the result. Entries that
// are no objects are skipped.
juce::Array<LLMProviderSummary> SettingsManager::getProviderSummaries()
{
    const juce::ScopedLock sl (lock);
    juce::Array<LLMProviderSummary> summaries;

    if (auto* stored = getProviderArray())
        if (auto* entries = stored->getArray())
            for (const auto& entry : *entries)
                if (auto* object = entry.getDynamicObject())
                    summaries.add ({ object->getProperty ("id").toString(), object->getProperty ("name").toString(),
                                     object->getProperty ("type").toString() });

    return summaries;
}

// The first entry with this id wins. When none matches, the result is a default config, whose
// empty id ensureHostedProvider takes as not found.
LLMProviderConfig SettingsManager::getProvider (const juce::String& id)
{
    const juce::ScopedLock sl (lock);

    if (auto* stored = getProviderArray())
        if (auto* entries = stored->getArray())
            for (const auto& entry : *entries)
                if (auto* object = entry.getDynamicObject())
                    if (object->getProperty ("id").toString() == id)
                        return BuiltInProviders::fromVar (entry);

    return {};
}

// The caller holds the lock. A missing list is created, but one that is not an array is left alone
// and gives false. It does not look for an entry with the same id; ensureHostedProvider does that
// itself beforehand.
bool SettingsManager::appendProvider (const LLMProviderConfig& config)
{
    auto* root = configData.getDynamicObject();
    if (root == nullptr)
        return false;

    if (! root->hasProperty ("llmProviders"))
        root->setProperty ("llmProviders", juce::Array<juce::var>());

    // Fetched only after setProperty, because adding a property can move the values an earlier
    // pointer refers to.
    auto* entries = getProviderArray()->getArray();
    if (entries == nullptr)
        return false;

    entries->add (BuiltInProviders::toVar (config));
    return true;
}

// Changes memory only: the entry reaches the file, and its key the credential store, with the next
// save().
bool SettingsManager::addProvider (const LLMProviderConfig& config)
{
    const juce::ScopedLock sl (lock);
    return appendProvider (config);
}

// Writes into the existing object, so the entry keeps its id and its place in the list. Like
// addProvider it leaves saving to the caller; false means that no entry has this id.
bool SettingsManager::updateProvider (const LLMProviderConfig& config)
{
    const juce::ScopedLock sl (lock);

    if (auto* stored = getProviderArray())
    {
        if (auto* entries = stored->getArray())
        {
            for (auto& entry : *entries)
            {
                if (auto* object = entry.getDynamicObject(); object != nullptr && object->getProperty ("id").toString() == config.id)
                {
                    BuiltInProviders::writeFieldsExceptId (*object, config);
                    return true;
                }
            }
        }
    }

    return false;
}

// Builds a new list instead of removing from the one being walked. All entries with this id go,
// and so do elements that are no objects. The vault is told at once, while the list in the file
// changes only with the next save().
void SettingsManager::removeProvider (const juce::String& id)
{
    const juce::ScopedLock sl (lock);
    logInfo ("SettingsManager::removeProvider called with ID: " + id);

    auto* root = configData.getDynamicObject();
    auto* stored = getProviderArray();

    if (root == nullptr)
    {
        logInfo ("SettingsManager::removeProvider - configData is not an object");
        return;
    }

    if (stored == nullptr)
    {
        logInfo ("SettingsManager::removeProvider - llmProviders property not found");
        return;
    }

    if (! stored->isArray())
    {
        logInfo ("SettingsManager::removeProvider - llmProviders is not an array");
        return;
    }

    const auto* entries = stored->getArray();
    logInfo ("SettingsManager::removeProvider - Old array size: " + juce::String (entries->size()));

    juce::Array<juce::var> kept;
    bool found = false;

    for (const auto& entry : *entries)
    {
        auto* object = entry.getDynamicObject();
        if (object == nullptr)
            continue;

        const auto entryId = object->getProperty ("id").toString();
        logDebug ("SettingsManager::removeProvider - Checking provider ID: " + entryId);

        if (entryId == id)
        {
            logInfo ("SettingsManager::removeProvider - Found provider to remove: " + entryId);
            found = true;
        }
        else
        {
            kept.add (entry);
        }
    }

    logInfo ("SettingsManager::removeProvider - New array size: " + juce::String (kept.size()));
    logInfo ("SettingsManager::removeProvider - Provider found and removed: " + juce::String (found ? "YES" : "NO"));

    // From here on stored and entries must not be used, since the array they refer to is replaced.
    // kept holds its own references to the remaining objects.
    root->setProperty ("llmProviders", kept);
    // Done whether or not an entry matched. A default that names this provider is not touched
    // here; once the removal is saved, ensureHostedProvider replaces it at the next load.
    keyVault.forgetKey (id);
    logInfo ("SettingsManager::removeProvider - Array updated in configData");
}

// Empty text when no default is set.
juce::String SettingsManager::getDefaultProviderId()
{
    return readText ({ "ui", "defaultProviderId" }, {});
}

void SettingsManager::setDefaultProviderId (const juce::String& id)
{
    writeInGroup ("ui", "defaultProviderId", id);
}

// Reads the old "apiKeys" group, not the provider entries, so after the migration it returns empty
// text.
juce::String SettingsManager::getApiKey (const juce::String& name)
{
    return readText ({ "apiKeys", name }, {});
}

// Gathers keys from three places: the vault, the entries in memory, which may hold a key that was
// not saved yet, and the old "apiKeys" group.
juce::StringArray SettingsManager::getHeldKeys()
{
    const juce::ScopedLock sl (lock);

    juce::StringArray keys;
    if (auto* providers = getProviderArray())
    {
        keys = keyVault.heldKeys (*providers);
        if (auto* entries = providers->getArray())
            for (const auto& entry : *entries)
                orvantis::collectTexts (entry.getProperty ("apiKey", {}), keys);
    }

    if (auto* root = configData.getDynamicObject())
        orvantis::collectTexts (root->getProperty ("apiKeys"), keys);

    keys.removeEmptyStrings();
    // false turns off ignoring case, so two keys that differ only in case both stay.
    keys.removeDuplicates (false);
    return keys;
}

// loadAtFirstUse already holds the lock, which the same thread may take again. The new entries
// carry the old keys in memory, where the restoreKeys call that follows finds them and passes them
// to the credential store.
void SettingsManager::migrateFromLegacyConfig()
{
    const juce::ScopedLock sl (lock);

    auto* root = configData.getDynamicObject();
    if (root == nullptr)
        return;

    const auto providers = BuiltInProviders::makeStandardSet (getApiKey ("gemini"), getApiKey ("openai"), getApiKey ("llama"));

    juce::Array<juce::var> entries;
    for (const auto& provider : providers)
        entries.add (BuiltInProviders::toVar (provider));

    root->setProperty ("llmProviders", entries);

    // A file without a "ui" group gets none here; ensureHostedProvider then finds no default and
    // sets one.
    if (auto* ui = root->getProperty ("ui").getDynamicObject())
        ui->setProperty ("defaultProviderId", providers.getReference (0).id);

    // Must follow the getApiKey calls above, which read this group.
    root->removeProperty ("apiKeys");
}

// Returns whether anything changed that should be saved. The default moves to the hosted entry
// only when it names no entry or its key is known to be empty: "gemini" without a stored key is
// replaced, while "gemini" with an unreadable key stays.
bool SettingsManager::ensureHostedProvider()
{
    const juce::ScopedLock sl (lock);
    bool changed = false;

    if (getProvider (BuiltInProviders::hostedId).id.isEmpty() && appendProvider (BuiltInProviders::makeHostedEntry()))
    {
        logInfo ("Added built-in Orvantis AI provider");
        changed = true;
    }

    const auto defaultId = getDefaultProviderId();
    if (defaultId == BuiltInProviders::hostedId)
        return changed;

    const auto current = getProvider (defaultId);

    // A default whose stored key could not be read may well have one: it stays the default.
    const bool keyUnknown = current.id.isNotEmpty() && ! keyVault.isKeyKnown (current.id);

    if ((current.id.isEmpty() || current.apiKey.isEmpty()) && ! keyUnknown)
    {
        setDefaultProviderId (BuiltInProviders::hostedId);

        // Reads the value back, since writeInGroup drops a value without notice when it cannot get
        // the group.
        if (getDefaultProviderId() == BuiltInProviders::hostedId)
        {
            logInfo ("Default AI provider set to Orvantis AI (previous default has no own key)");
            changed = true;
        }
    }

    return changed;
}

//==============================================================================
bool SettingsManager::readBool (std::initializer_list<juce::String> path, bool defaultValue)
{
    const juce::ScopedLock sl (lock);
    // Null means that the path leads nowhere, and only then does the default apply. In all four
    // readers a value of another type is converted by juce::var instead: through readInt the text
    // "12" reads as 12 and "abc" as 0, not as the default.
    const auto* value = SettingsTree::find (configData, path);
    return value != nullptr ? (bool) *value : defaultValue;
}

int SettingsManager::readInt (std::initializer_list<juce::String> path, int defaultValue)
{
    const juce::ScopedLock sl (lock);
    const auto* value = SettingsTree::find (configData, path);
    return value != nullptr ? (int) *value : defaultValue;
}

float SettingsManager::readFloat (std::initializer_list<juce::String> path, float defaultValue)
{
    const juce::ScopedLock sl (lock);
    const auto* value = SettingsTree::find (configData, path);
    return value != nullptr ? (float) (double) *value : defaultValue;
}

juce::String SettingsManager::readText (std::initializer_list<juce::String> path, const juce::String& defaultValue)
{
    const juce::ScopedLock sl (lock);
    const auto* value = SettingsTree::find (configData, path);
    return value != nullptr ? value->toString() : defaultValue;
}

// Changes memory only, and adds the group if it is missing. When no object can be had for the
// group, the value is dropped.
void SettingsManager::writeInGroup (const juce::String& group, const juce::String& key, const juce::var& value)
{
    const juce::ScopedLock sl (lock);

    if (auto* object = SettingsTree::getOrAddObject (configData, group))
        object->setProperty (key, value);
}

void SettingsManager::writeAlgorithmParam (const juce::String& algorithmId, const juce::String& paramName, const juce::var& value)
{
    // Property names become a juce::Identifier, which must not be made from empty text.
    if (algorithmId.isEmpty() || paramName.isEmpty())
        return;

    const juce::ScopedLock sl (lock);

    if (auto* object = SettingsTree::getOrAddObject (configData, "algorithms", algorithmId))
        object->setProperty (paramName, value);
}

bool SettingsManager::getTooltipsEnabled (bool defaultValue)
{
    return readBool ({ "tooltipsEnabled" }, defaultValue);
}
bool SettingsManager::getShowTestControls (bool defaultValue)
{
    return readBool ({ "showTestControls" }, defaultValue);
}
bool SettingsManager::getReceiverModeEnabled (bool defaultValue)
{
    return readBool ({ "receiverModeEnabled" }, defaultValue);
}

void SettingsManager::setTooltipsEnabled (bool enabled)
{
    {
        const juce::ScopedLock sl (lock);
        if (auto* root = configData.getDynamicObject())
            root->setProperty ("tooltipsEnabled", enabled);
    }

    // Saves on its own, unlike the other plain setters. The lock is released first and save()
    // takes it again, so another thread may get in between; its change is then saved along.
    save();
}

// Stays in memory until something calls save().
void SettingsManager::setGroupingMode (int mode)
{
    const juce::ScopedLock sl (lock);
    if (auto* root = configData.getDynamicObject())
        root->setProperty ("groupingMode", mode);
}

PostProcessToggles SettingsManager::getPostProcessToggles()
{
    // Held across all six reads, so the switches come from one state even if another thread sets
    // them meanwhile. readBool takes the lock again, which the same thread may do.
    const juce::ScopedLock sl (lock);
    PostProcessToggles toggles;

    // A switch that is missing (or a group that is not an object) stays on.
    auto read = [this] (const char* key) { return readBool ({ "postProcessToggles", key }, true); };
    toggles.quantize = read ("quantize");
    toggles.clampPitch = read ("clampPitch");
    toggles.enforceKey = read ("enforceKey");
    toggles.limitPolyphony = read ("limitPolyphony");
    toggles.clampDuration = read ("clampDuration");
    toggles.trimToLength = read ("trimToLength");
    return toggles;
}

void SettingsManager::setPostProcessToggles (const PostProcessToggles& toggles)
{
    const juce::ScopedLock sl (lock);

    auto* root = configData.getDynamicObject();
    if (root == nullptr)
        return;

    // A new object replaces the whole group, so a property other than these six would not survive.
    auto* group = new juce::DynamicObject();
    group->setProperty ("quantize", toggles.quantize);
    group->setProperty ("clampPitch", toggles.clampPitch);
    group->setProperty ("enforceKey", toggles.enforceKey);
    group->setProperty ("limitPolyphony", toggles.limitPolyphony);
    group->setProperty ("clampDuration", toggles.clampDuration);
    group->setProperty ("trimToLength", toggles.trimToLength);
    root->setProperty ("postProcessToggles", juce::var (group));
}

juce::String SettingsManager::getLastExportFolder (const juce::String& defaultValue)
{
    return readText ({ "ui", "lastExportFolder" }, defaultValue);
}
void SettingsManager::setLastExportFolder (const juce::String& folder)
{
    writeInGroup ("ui", "lastExportFolder", folder);
}
juce::String SettingsManager::getLastMidiImportFolder (const juce::String& defaultValue)
{
    return readText ({ "ui", "lastMidiImportFolder" }, defaultValue);
}
void SettingsManager::setLastMidiImportFolder (const juce::String& folder)
{
    writeInGroup ("ui", "lastMidiImportFolder", folder);
}
void SettingsManager::setLastGenerationTab (int index)
{
    writeInGroup ("ui", "lastGenerationTab", index);
}

// The transcription getters hand out what the tree holds without checking its range; a caller that
// needs limits has to apply them.
int SettingsManager::getTranscriptionNoteSensitivity (int defaultValue)
{
    return readInt ({ "transcription", "noteSensitivity" }, defaultValue);
}
float SettingsManager::getTranscriptionMinDuration (float defaultValue)
{
    return readFloat ({ "transcription", "minDuration" }, defaultValue);
}
float SettingsManager::getTranscriptionSplitSensitivity (float defaultValue)
{
    return readFloat ({ "transcription", "splitSensitivity" }, defaultValue);
}
int SettingsManager::getTranscriptionScaleQuantize (int defaultValue)
{
    return readInt ({ "transcription", "scaleQuantize" }, defaultValue);
}
int SettingsManager::getTranscriptionNoteRangeMin (int defaultValue)
{
    return readInt ({ "transcription", "noteRangeMin" }, defaultValue);
}
int SettingsManager::getTranscriptionNoteRangeMax (int defaultValue)
{
    return readInt ({ "transcription", "noteRangeMax" }, defaultValue);
}
int SettingsManager::getTranscriptionNoteRangePreset (int defaultValue)
{
    return readInt ({ "transcription", "noteRangePreset" }, defaultValue);
}

// The path is the one writeAlgorithmParam fills: the group "algorithms", then the algorithm's id,
// then the parameter's name.
int SettingsManager::getAlgorithmIntParam (const juce::String& algorithmId, const juce::String& paramName, int defaultValue)
{
    return readInt ({ "algorithms", algorithmId, paramName }, defaultValue);
}

float SettingsManager::getAlgorithmFloatParam (const juce::String& algorithmId, const juce::String& paramName, float defaultValue)
{
    return readFloat ({ "algorithms", algorithmId, paramName }, defaultValue);
}

bool SettingsManager::getAlgorithmBoolParam (const juce::String& algorithmId, const juce::String& paramName, bool defaultValue)
{
    return readBool ({ "algorithms", algorithmId, paramName }, defaultValue);
}

void SettingsManager::setAlgorithmIntParam (const juce::String& algorithmId, const juce::String& paramName, int value)
{
    writeAlgorithmParam (algorithmId, paramName, value);
}

// 0.1f is stored as the double 0.10000000149011612, and readFloat narrows it to the same float
// again.
void SettingsManager::setAlgorithmFloatParam (const juce::String& algorithmId, const juce::String& paramName, float value)
{
    writeAlgorithmParam (algorithmId, paramName, (double) value);
}

void SettingsManager::setAlgorithmBoolParam (const juce::String& algorithmId, const juce::String& paramName, bool value)
{
    writeAlgorithmParam (algorithmId, paramName, value);
}

//==============================================================================
juce::File SettingsManager::getHistoryCacheDir()
{
    const auto folder = historyFolder();
    // Created on demand. A failure is not reported: the path is returned either way.
    orvantis::makeFolder (folder);
    return folder;
}

// Only names the folder, so adoptEarlierHistory can ask for the place without making it exist.
juce::File SettingsManager::historyFolder()
{
    return orvantis::platform::getConfigFolder().getChildFile ("orvantis").getChildFile ("Cache").getChildFile ("history");
}

void SettingsManager::adoptEarlierHistory()
{
    // The history entries of the settings refer to their files by position in this folder.
    const auto folder = historyFolder();
    const auto earlier = orvantis::platform::locateForReading (folder);

    // Copied, not moved: the earlier folder stays as it was. A failed copy is logged and loading
    // goes on.
    if (earlier != folder && earlier.isDirectory() && ! earlier.copyDirectoryTo (folder))
        logInfo ("SettingsManager - the MIDI history in " + earlier.getFullPathName() + " could not be copied to "
                 + folder.getFullPathName());
}

// Compares with index 0 only, the newest entry. Note count and pitch range must be equal and the
// lengths less than 0.05 bars apart: 4.00 and 4.03 bars match, 4.00 and 4.10 do not. Name, source
// and tempo play no part.
bool SettingsManager::isDuplicateOfNewestEntry (const MidiHistoryEntry& entry)
{
    const juce::ScopedLock sl (lock);

    const auto* history = SettingsTree::find (configData, { "midiHistory" });
    if (history == nullptr || ! history->isArray() || history->size() == 0)
        return false;

    auto* newest = (*history)[0].getDynamicObject();
    if (newest == nullptr)
        return false;

    const auto stored = historyEntryFromVar (*newest);
    return stored.noteCount == entry.noteCount && stored.minPitch == entry.minPitch && stored.maxPitch == entry.maxPitch
        && std::abs (stored.durationBars - entry.durationBars) < 0.05;
}

// Index 0 is the newest entry. At most maximumEntries - 1 old ones follow, so a full list loses
// its last one.
void SettingsManager::insertNewestEntry (const MidiHistoryEntry& entry)
{
    const juce::ScopedLock sl (lock);

    auto* root = configData.getDynamicObject();
    if (root == nullptr)
        return;

    juce::Array<juce::var> entries;
    entries.add (toVar (entry));

    if (const auto* old = SettingsTree::find (configData, { "midiHistory" }))
        if (const auto* oldEntries = old->getArray())
            for (int i = 0; i < juce::jmin (MidiHistoryFiles::maximumEntries - 1, oldEntries->size()); ++i)
                entries.add (oldEntries->getReference (i));

    while (entries.size() > MidiHistoryFiles::maximumEntries)
        entries.removeLast();

    root->setProperty ("midiHistory", entries);
}

// Turns a phrase into a file and an entry, or returns without a change: for an empty buffer, for
// an unusable rate or tempo, for a phrase without notes and for a repeat of the newest one.
void SettingsManager::addMidiHistoryEntry (const juce::MidiBuffer& midi, double sampleRate, double tempo, const juce::String& source,
                                           const juce::String& name, double loopStart, double loopEnd)
{
    if (midi.getNumEvents() == 0)
        return;

    // Event times, bars and the tempo event would be meaningless numbers.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0 && std::isfinite (tempo) && tempo > 0.0))
    {
        logInfo ("SettingsManager::addMidiHistoryEntry - phrase not kept: sample rate " + juce::String (sampleRate) + " and tempo "
                 + juce::String (tempo) + " must be positive");
        return;
    }

    auto entry = MidiHistoryFiles::summarise (midi, sampleRate, tempo);
    // A buffer can have events but no notes, for example controller messages only.
    if (entry.noteCount == 0 || isDuplicateOfNewestEntry (entry))
        return;

    entry.timestamp = juce::Time::currentTimeMillis();
    entry.source = source;
    entry.name = name;
    entry.loopStart = finiteOrZero (loopStart);
    entry.loopEnd = finiteOrZero (loopEnd);

    const auto file = MidiHistoryFiles::makeFile (midi, sampleRate, tempo);
    const auto folder = getHistoryCacheDir();
    // Files are matched to entries by position, so the older ones move on before the new file is
    // written, just as insertNewestEntry puts the new entry ahead of the older ones.
    MidiHistoryFiles::rotate (folder);
    MidiHistoryFiles::writeNewest (folder, file);

    insertNewestEntry (entry);
    // Comes last, so that the new entry is in the tree when the text is built.
    save();
}

// Newest first, as stored. The limit also holds when the file lists more entries, and elements
// that are no objects are skipped.
juce::Array<MidiHistoryEntry> SettingsManager::getMidiHistory()
{
    const juce::ScopedLock sl (lock);
    juce::Array<MidiHistoryEntry> entries;

    if (const auto* history = SettingsTree::find (configData, { "midiHistory" }))
        if (const auto* stored = history->getArray())
            for (const auto& element : *stored)
                if (entries.size() < MidiHistoryFiles::maximumEntries)
                    if (auto* object = element.getDynamicObject())
                        entries.add (historyEntryFromVar (*object));

    return entries;
}
