#pragma once

#include "settings/CredentialStore.h"
#include "settings/LLMProviderConfig.h"
#include "settings/LLMProviderSummary.h"
#include "settings/MidiHistoryEntry.h"
#include "settings/PostProcessToggles.h"
#include "settings/ProviderKeyVault.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** The process-wide settings store.

    The user's whole settings document lives in memory as one variant tree behind one recursive
    lock and is kept in "config.json" ("orvantis" under the application-data folder): indented
    JSON with CR LF line ends, always written whole through a temporary file that replaces it.
    Setters change memory only; whoever changes settings calls `save` afterwards. API keys of the
    provider entries live in the credential store, never in the file.

    Code that reads or writes keys of the tree itself holds `getLock()` for the whole access and
    releases it before calling `save`. */
class SettingsManager
{
public:
    ~SettingsManager();

    /** The store, created and loaded on first use; never null. */
    static SettingsManager* getInstance();

    /** The credential store the next first use will take (normally the Secret Service). Call it
        before the first `getInstance`; tests give an in-memory store. */
    static void setCredentialStoreForTesting (std::shared_ptr<CredentialStore> store);

    /** Destroys the store, so that the next `getInstance` loads the settings file again. For a
        fuzzer that loads many files in one process; no other thread may use the store. */
    static void discardInstanceForTesting();

    /** The recursive lock that guards the document. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** The settings document (an object). Hold `getLock()` while using it. */
    juce::var& getConfigData() noexcept { return configData; }

    /** Writes the whole document to the settings file. A failure is logged; the document stays
        in memory and the next save tries again. True when the file holds the document afterwards
        and every changed key reached the credential store (or no store can be reached in this
        session, where keys stay in memory by design). */
    bool save();

    /** True while no credential store can be reached: API keys then last only until the host
        quits. */
    bool keepsApiKeysOnlyInMemory();

    //==============================================================================
    // Language-model provider entries ("llmProviders"; the default id in "ui")

    /** Every entry, in stored order, keys included. */
    juce::Array<LLMProviderConfig> getProviders();

    /** Id, name and type of every entry, in stored order: for lists that show entries, so they
        never copy a key. */
    juce::Array<LLMProviderSummary> getProviderSummaries();

    /** The first entry with this id; a record with an empty id when there is none. */
    LLMProviderConfig getProvider (const juce::String& id);

    /** Appends an entry (no test for an existing id). False when the document has no place for
        it (its "llmProviders" is not an array). */
    bool addProvider (const LLMProviderConfig& config);

    /** Replaces name, type, endpoint, model, key and switch of the first entry with the record's
        id; nothing changes when there is none, and the answer is false. */
    bool updateProvider (const LLMProviderConfig& config);

    /** Removes every entry with this id and deletes its stored key. The default id stays. */
    void removeProvider (const juce::String& id);

    juce::String getDefaultProviderId();
    void setDefaultProviderId (const juce::String& id);

    /** The key of the older layout's "apiKeys" object under `name` ("gemini", "openai", "llama"). */
    juce::String getApiKey (const juce::String& name);

    /** Every key held at this moment, whatever its shape: those the credential store holds for
        the entries (asked now), those this session saw stored, and those the document holds in
        memory (the entries' keys, the older layout's "apiKeys"). For what must be struck from a
        file that leaves the machine; never logged. */
    juce::StringArray getHeldKeys();

    //==============================================================================
    // Typed settings

    bool getTooltipsEnabled (bool defaultValue = true);
    /** Sets "tooltipsEnabled" and saves. */
    void setTooltipsEnabled (bool enabled);
    bool getShowTestControls (bool defaultValue = false);
    bool getReceiverModeEnabled (bool defaultValue = false);
    void setGroupingMode (int mode);

    /** The six cleaning switches; each one that is missing reads as on. */
    PostProcessToggles getPostProcessToggles();
    /** Replaces the group with exactly the six switches. */
    void setPostProcessToggles (const PostProcessToggles& toggles);

    /** Stored folder paths, returned as stored (whether or not the folder still exists). */
    juce::String getLastExportFolder (const juce::String& defaultValue);
    void setLastExportFolder (const juce::String& folder);
    juce::String getLastMidiImportFolder (const juce::String& defaultValue);
    void setLastMidiImportFolder (const juce::String& folder);
    void setLastGenerationTab (int index);

    int getTranscriptionNoteSensitivity (int defaultValue = 70);
    float getTranscriptionMinDuration (float defaultValue = 0.04f);
    float getTranscriptionSplitSensitivity (float defaultValue = 0.5f);
    int getTranscriptionScaleQuantize (int defaultValue = 1);
    int getTranscriptionNoteRangeMin (int defaultValue = 12);
    int getTranscriptionNoteRangeMax (int defaultValue = 120);
    int getTranscriptionNoteRangePreset (int defaultValue = 2);

    /** Remembered parameters at "algorithms"/algorithm id/parameter name. */
    int getAlgorithmIntParam (const juce::String& algorithmId, const juce::String& paramName, int defaultValue);
    float getAlgorithmFloatParam (const juce::String& algorithmId, const juce::String& paramName, float defaultValue);
    bool getAlgorithmBoolParam (const juce::String& algorithmId, const juce::String& paramName, bool defaultValue);
    void setAlgorithmIntParam (const juce::String& algorithmId, const juce::String& paramName, int value);
    void setAlgorithmFloatParam (const juce::String& algorithmId, const juce::String& paramName, float value);
    void setAlgorithmBoolParam (const juce::String& algorithmId, const juce::String& paramName, bool value);

    //==============================================================================
    // MIDI history

    /** The history folder ("orvantis/Cache/history"), created when missing. */
    juce::File getHistoryCacheDir();

    /** Adds the phrase (event times in samples at `sampleRate`) as the newest history entry and
        file, and saves the settings. A phrase without a sounding note-on, one equal to the newest
        entry, or one with a sample rate or tempo that is not a positive number, is not added. */
    void addMidiHistoryEntry (const juce::MidiBuffer& midi, double sampleRate, double tempo, const juce::String& source,
                              const juce::String& name, double loopStart, double loopEnd);

    /** The entries, newest first, at most 20. Reads the document only. */
    juce::Array<MidiHistoryEntry> getMidiHistory();

private:
    explicit SettingsManager (std::shared_ptr<CredentialStore> credentialStore);

    juce::File getConfigFile();
    static juce::File historyFolder();
    /** Copies the history folder of an earlier version's settings, which are being read, into
        this version's folder while it has none. */
    void adoptEarlierHistory();
    void createDefaultConfig();
    void loadAtFirstUse();
    bool loadDocumentFromFile (const juce::File& file, bool& mayWriteFile);
    bool keepUnreadableFile (const juce::File& file, const juce::String& reason);
    void migrateFromLegacyConfig();
    bool ensureHostedProvider();
    bool appendProvider (const LLMProviderConfig& config);
    juce::var* getProviderArray();

    bool readBool (std::initializer_list<juce::String> path, bool defaultValue);
    int readInt (std::initializer_list<juce::String> path, int defaultValue);
    float readFloat (std::initializer_list<juce::String> path, float defaultValue);
    juce::String readText (std::initializer_list<juce::String> path, const juce::String& defaultValue);
    void writeInGroup (const juce::String& group, const juce::String& key, const juce::var& value);
    void writeAlgorithmParam (const juce::String& algorithmId, const juce::String& paramName, const juce::var& value);

    bool isDuplicateOfNewestEntry (const MidiHistoryEntry& entry);
    void insertNewestEntry (const MidiHistoryEntry& entry);

    juce::var configData;
    juce::CriticalSection lock;
    ProviderKeyVault keyVault;

    static std::unique_ptr<SettingsManager> instance;
    static juce::CriticalSection instanceLock;

    JUCE_DECLARE_NON_COPYABLE (SettingsManager)
};
