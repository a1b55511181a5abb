#pragma once

#include "platform/FileClaim.h"
#include "platform/RegistryLock.h"
#include "receiver/registry/RegistryRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** One plug-in instance's view of the receiver registry: the memory-mapped file through which
    the main plug-in finds receivers and writes MIDI into their slots, and through which every
    receiver claims, keeps and gives back its slot.

    Every instance maps the file itself; the file, its slots and the process-id files outlive
    all of them. Structural changes (claims, releases, heartbeats, renames, cleanup) take the
    registry lock, whose every wait is bounded; ring traffic takes none. Every operation is a
    no-op with an empty result while the file is not mapped. */
class SharedReceiverRegistry
{
public:
    /** One claimed slot. */
    struct ReceiverInfo
    {
        int slot = -1;
        juce::String uuid;
        juce::String name;
        bool writable = true; ///< false while another main instance writes this slot's ring
    };

    /** What the ring writer left out since the registry object was made. */
    struct WriterStatistics
    {
        juce::uint64 blocksDropped = 0;    ///< blocks that did not fit the free space of their ring
        juce::uint64 eventsDropped = 0;    ///< events of those blocks
        juce::uint64 messagesRejected = 0; ///< messages longer than a ring record may be
    };

    static constexpr const char* lockName = "OrvantisSharedReceiverRegistry";
    static constexpr int defaultLockWaitMs = 1000;

    /** Creates or repairs the registry file and maps it (see `initializeSharedMemory`). */
    SharedReceiverRegistry();

    /** Unmaps the file; the file and its slots stay for the other processes. */
    ~SharedReceiverRegistry();

    //==============================================================================
    /** Under the lock: creates the folder, replaces a missing, misplaced or wrongly sized file by
        21048 zero bytes, and maps it. Each outcome is logged; a failure leaves the object
        unmapped. Done by the constructor. */
    void initializeSharedMemory();

    /** Maps the file once more when the first attempt timed out on the registry lock; other
        failures are final. True when the registry is mapped afterwards. Not for the audio
        thread. */
    bool retryInitializationAfterLockTimeout();

    bool isMapped() const noexcept { return getData() != nullptr; }

    /** The mapped records, or null when unmapped. The main processor stores its all-notes-off
        requests here; the generations panel's hard reset rewrites the slots under the lock. */
    RegistryData* getData() const noexcept { return data.load (std::memory_order_acquire); }

    /** The lock that guards structural changes of the file. */
    orvantis::platform::RegistryLock& getRegistryLock() noexcept { return registryLock; }

    /** Changes the longest wait for the registry lock, also for a wait under way. */
    void setLockWaitLimit (int milliseconds) noexcept { registryLock.setWaitLimit (milliseconds); }

    //==============================================================================
    // The main plug-in's side.

    /** Audio thread only: stores `sequence` as the slot's write sequence and appends every event
        of `midi` to the slot's ring, with its sample position. Nothing happens for a slot outside
        0 to 4 or a free slot. A block that does not fit into the space the receiver has freed is
        dropped whole, and messages longer than 256 bytes are left out; both are counted and
        logged later by `logWriterDiagnostics`. Never blocks, allocates or calls the system. */
    void sendMidi (int slot, const juce::MidiBuffer& midi, juce::uint64 sequence) noexcept;

    /** A slot's ring has one writer: a main instance writes it only while its registry object
        holds the slot's writer claim (a lock on "slot_<n>.writer" beside the registry file, so
        the file's layout stays as it is). True when this object holds it now or got it; false,
        with one log line, when another instance holds it (message thread). */
    bool claimWriter (int slot);

    /** Gives the claim of `slot` back (message thread); the object's end gives back all of them. */
    void releaseWriter (int slot);

    /** True while this object holds the writer claim of `slot` (any thread, lock-free). */
    bool holdsWriterClaim (int slot) const noexcept;

    /** The claim file of `slot`. */
    static juce::File getWriterClaimPath (unsigned int slot);

    /** Asks the receiver of `slot` to silence every note it sounded (any thread, lock-free). */
    void requestAllNotesOff (int slot) noexcept;

    /** Audio thread only, and only while this object holds the slot's writer claim: empties the
        ring of a claimed slot (both positions and sequences 0, `allNotesOff` into its silence
        request) so that its receiver resynchronises (see MidiRing::reset). False when nothing
        was reset. */
    bool resetRing (int slot, bool allNotesOff) noexcept;

    /** Adds 1 to the header's change counter, which the panels watch (any thread, lock-free). */
    void countChange() noexcept;

    /** True when `slot` is 0 to 4, the file is mapped and the slot's `active` bit is set. */
    bool isSlotClaimed (int slot) const noexcept;

    /** Every claimed slot in slot order, with uuid and name as stored. */
    juce::Array<ReceiverInfo> getReceivers() const;

    /** The claimed slots as getReceivers() lists them, read from the mapping alone: no writer
        claim is probed (`writable` stays true), nothing is logged, locked, created or written.
        For readers that only match receivers by name. */
    juce::Array<ReceiverInfo> readReceivers() const;

    /** The first claimed slot whose trimmed uuid equals `uuid`, or -1. */
    int getSlotForUuid (const juce::String& uuid) const;

    /** The stored count of claimed slots; 0 when unmapped. */
    int getActiveSlotCount() const noexcept;

    /** How much a sweep writes to the log: a sweep the user asked for reports even that nothing
        changed; the periodic ones report only what they freed. */
    enum class CleanupLog
    {
        everySweep,
        changesOnly
    };

    /** Frees every claimed slot whose receiver is dead: heartbeat 0 or older than 10 s, process-id
        file missing, or no such process. Logs each removal and a summary; returns how many slots
        it freed. */
    int cleanupDeadReceivers (CleanupLog logging = CleanupLog::everySweep);

    /** Logs what the ring writer dropped since the last report, at most once every five seconds.
        Any thread but the audio thread; `getReceivers` and `cleanupDeadReceivers` call it too. */
    void logWriterDiagnostics() const;

    WriterStatistics getWriterStatistics() const noexcept;

    //==============================================================================
    // The receiver's side.

    /** Reuses the claimed slot that holds `uuid`, else claims the lowest free slot; writes the
        name, resets flags, sequences and positions, sets the heartbeat and writes the process-id
        file. An empty uuid is replaced by a fresh one for this call. Returns the slot or -1
        (full table, unmapped, or the lock not had in time). `quiet` keeps a full table and an
        unmapped registry out of the log. */
    int registerReceiver (const juce::String& name, const juce::String& uuid, bool quiet);

    /** The same, with the name made for the slot found (`nameForSlot` of its index), so the
        slot, its log line and the receiver show one name from the start. */
    int registerReceiver (const std::function<juce::String (int slot)>& nameForSlot, const juce::String& uuid, bool quiet);

    /** Gives `slot` back when it still belongs to `uuid` (an empty uuid skips that test). */
    void unregisterReceiver (int slot, const juce::String& uuid);

    /** Renews the heartbeat of a slot that belongs to `uuid` and rewrites its missing process-id
        file. False when the slot is not the receiver's or the lock was not had in time. */
    bool touchReceiverSlot (int slot, const juce::String& uuid);

    /** Under the lock: writes `name` into the slot while it is claimed by `uuid`, and counts the
        change. False when the slot is not the receiver's or the lock was not had in time. */
    bool writeSlotName (int slot, const juce::String& uuid, const juce::String& name);

    /** True when `slot` is 0 to 4, the registry is mapped, the slot is claimed and its trimmed
        uuid is exactly `uuid`. Lock-free and allocation-free: the receiver's audio thread calls
        it every block. */
    bool isSlotActiveForUuid (int slot, const juce::String& uuid) const noexcept;
    bool isSlotActiveForUuid (int slot, const char* uuidUtf8, size_t uuidLength) const noexcept;

    /** Replaces the slot's process-id file by one holding this process's id. */
    void writePidFile (unsigned int slot);

    //==============================================================================
    // Diagnostics.

    /** The registry file; every registry object of every plug-in uses this path. */
    static juce::File getRegistryFile();

    /** "slot_<n>.pid" beside the registry file. */
    static juce::File getPidFilePath (unsigned int slot);

    /** "#i:name:uuid8" per claimed slot joined by ", "; "none" or "data=null". */
    juce::String buildActiveSlotsSummary() const;

    /** One line on the file, the mapping, the header and the process-id files. */
    juce::String getDebugSnapshot() const;

private:
    ReceiverSlot* slotAt (int slot) const noexcept;
    void resetSlotForOwner (ReceiverSlot&, const juce::String& name, juce::int64 nowMs) noexcept;
    void releaseSlot (unsigned int slot);
    int countClaimedSlots() const noexcept;
    juce::String findDeathReason (unsigned int slot, juce::int64 nowMs) const;
    bool createRegistryFile (const juce::File& file);
    void mapRegistryFile (const juce::File& file);

    std::unique_ptr<juce::MemoryMappedFile> mappedFile;
    std::atomic<RegistryData*> data { nullptr };
    orvantis::platform::RegistryLock registryLock;

    std::atomic<bool> initializationTimedOut { false };

    // This object's writer claims; the flags are what the audio thread reads.
    std::mutex writerClaimLock;
    std::array<orvantis::platform::FileClaim, RegistryLayout::slotCount> writerClaims;
    std::array<std::atomic<bool>, RegistryLayout::slotCount> writerClaimHeld {};

    struct SlotWriterCounters
    {
        std::atomic<juce::uint64> blocksDropped { 0 };
        std::atomic<juce::uint64> eventsDropped { 0 };
        std::atomic<juce::uint64> messagesRejected { 0 };
    };

    std::array<SlotWriterCounters, RegistryLayout::slotCount> writerCounters;
    mutable std::array<WriterStatistics, RegistryLayout::slotCount> reportedCounters {};
    mutable std::atomic<juce::uint32> lastWriterReportMs { 0 };
    mutable juce::SpinLock writerReportLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedReceiverRegistry)
};
