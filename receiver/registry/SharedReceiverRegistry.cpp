/*
 * Maps the registry file into this process and manages its five receiver slots: claiming,
 * renaming, heartbeats, cleanup and the writer's side of each MIDI ring. The constructor maps the
 * file under the registry lock; until that succeeds `getData()` stays null and the slot operations
 * return without effect. Receivers register, touch and unregister under that same lock, which
 * keeps slot ownership consistent between processes, while the MIDI path uses atomics alone and
 * leaves its losses in per-slot counters. Those counters are logged later, from `getReceivers` or
 * `cleanupDeadReceivers`. Writing rights are a separate matter: a claim file per slot decides
 * which instance may route to it.
 */
#include "receiver/registry/SharedReceiverRegistry.h"

#include "platform/ProcessIds.h"
#include "platform/RegistryLocation.h"
#include "platform/SafeFiles.h"
#include "receiver/registry/MidiRing.h"
#include "receiver/registry/OrvantisSharedLog.h"
#include "receiver/registry/ReceiverUuid.h"
#include "receiver/registry/SlotText.h"

namespace
{
// A heartbeat of exactly this age still counts as alive; one millisecond more and the cleanup
// frees the slot.
constexpr juce::int64 deadHeartbeatAgeMs = 10000;
constexpr juce::uint32 writerReportIntervalMs = 5000;

void log (const juce::String& message)
{
    OrvantisSharedLog::append ("DEBUG", message);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Heartbeats written by one process are judged by another, so they use the time since 1970 rather
// than a counter private to a process.
juce::int64 wallClockMs()
{
    return juce::Time::currentTimeMillis();
}

// False for a folder at the path as well as for a missing file.
bool isPlainFile (const juce::File& file)
{
    return file.existsAsFile();
}

bool isValidSlot (int slot) noexcept
{
    return slot >= 0 && slot < RegistryLayout::slotCount;
}
} // namespace

//==============================================================================
SharedReceiverRegistry::SharedReceiverRegistry()
    : registryLock (lockName, getRegistryFile().getSiblingFile (juce::String (lockName) + ".lock"), defaultLockWaitMs)
{
    // A failure here does not throw; it leaves the object unmapped. Only a lock timeout can be
    // made good later, through `retryInitializationAfterLockTimeout`.
    initializeSharedMemory();
}

SharedReceiverRegistry::~SharedReceiverRegistry()
{
    // The pointer goes before the mapping it points into, so a later `getData()` yields null
    // instead of an address that is no longer mapped. Calls already using a slot are not waited
    // for and must have ended.
    data.store (nullptr, std::memory_order_release);
    mappedFile.reset();
}

juce::File SharedReceiverRegistry::getRegistryFile()
{
    return orvantis::platform::getReceiverRegistryFile();
}

juce::File SharedReceiverRegistry::getPidFilePath (unsigned int slot)
{
    return getRegistryFile().getSiblingFile ("slot_" + juce::String (slot) + ".pid");
}

juce::File SharedReceiverRegistry::getWriterClaimPath (unsigned int slot)
{
    return getRegistryFile().getSiblingFile ("slot_" + juce::String (slot) + ".writer");
}

// Makes this instance the writer of `slot`, or returns false when the claim file cannot be taken.
// Calling it again while the claim is held succeeds without touching the file.
bool SharedReceiverRegistry::claimWriter (int slot)
{
    if (slot < 0 || slot >= RegistryLayout::slotCount)
        return false;

    // The mutex guards the claim objects between threads of this instance; the claim file does the
    // same work between instances.
    const std::lock_guard<std::mutex> hold (writerClaimLock);
    auto& claim = writerClaims[(size_t) slot];
    if (! claim.isHeld())
    {
        const auto file = getWriterClaimPath ((unsigned int) slot);
        // The claim file lies beside the registry file, whose folder may not exist yet when the
        // registry was never mapped.
        orvantis::makeFolder (file.getParentDirectory());
        if (! claim.tryClaim (file))
        {
            OrvantisSharedLog::append (
                "INFO", "[Registry] slot " + juce::String (slot) + " is written by another Orvantis instance: routing refused");
            return false;
        }
    }

    // An atomic copy of the claim's state, which lets `holdsWriterClaim` answer without the mutex.
    // It is set only once the claim is really held.
    writerClaimHeld[(size_t) slot].store (true, std::memory_order_release);
    return true;
}

void SharedReceiverRegistry::releaseWriter (int slot)
{
    if (slot < 0 || slot >= RegistryLayout::slotCount)
        return;

    const std::lock_guard<std::mutex> hold (writerClaimLock);
    // Cleared before the claim is let go, so the flag no longer says "held" by the time another
    // instance can take the file.
    writerClaimHeld[(size_t) slot].store (false, std::memory_order_release);
    writerClaims[(size_t) slot].release();
}

bool SharedReceiverRegistry::holdsWriterClaim (int slot) const noexcept
{
    return slot >= 0 && slot < RegistryLayout::slotCount && writerClaimHeld[(size_t) slot].load (std::memory_order_acquire);
}

// The single gate to a slot's record: null while the file is not mapped or when the index is
// outside 0 to 4. It does not say whether the slot is claimed, and the pointer lasts only as long
// as the mapping.
ReceiverSlot* SharedReceiverRegistry::slotAt (int slot) const noexcept
{
    auto* records = getData();
    return records != nullptr && isValidSlot (slot) ? &records->slots[slot] : nullptr;
}

//==============================================================================
void SharedReceiverRegistry::initializeSharedMemory()
{
    // Held across the size test, the creation and the mapping, so that two processes starting
    // together cannot both create the file or map it half written.
    const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

    if (! hold.isHeld())
    {
        // Marks the one failure worth retrying. The later failures leave this flag false, so
        // `retryInitializationAfterLockTimeout` does not repeat them.
        initializationTimedOut = true;
        log ("[SharedRegistry] INIT failed: could not acquire registry lock");
        return;
    }

    initializationTimedOut = false;
    const auto file = getRegistryFile();
    log ("[SharedRegistry] INIT begin -> file=" + quoted (file.getFullPathName()));

    if (! orvantis::makeFolder (file.getParentDirectory()))
    {
        // The folder is attempted a second time only to obtain an error text for the log.
        log ("[SharedRegistry] INIT failed: createDirectory error="
             + quoted (file.getParentDirectory().createDirectory().getErrorMessage()));
        return;
    }

    // A file of exactly the expected size is kept with whatever slots other processes have claimed
    // in it. Any other size means the records cannot be laid over it, and it is made anew.
    if (! (isPlainFile (file) && file.getSize() == (juce::int64) RegistryLayout::fileSize))
        if (! createRegistryFile (file))
            return;

    mapRegistryFile (file);
}

// Leaves a file of `fileSize` zero bytes at the path, or returns false. The caller holds the
// registry lock.
bool SharedReceiverRegistry::createRegistryFile (const juce::File& file)
{
    // An empty folder at the path goes; one holding files stays and fails the opening below.
    file.deleteFile();

    if (! file.exists() && file.create().failed())
    {
        log ("[SharedRegistry] INIT failed: could not create registry file");
        return false;
    }

    juce::FileOutputStream out (file);

    if (! out.openedOk() || file.isDirectory())
    {
        log ("[SharedRegistry] INIT failed: could not initialize registry file");
        return false;
    }

    // The file was just made empty, so writing at its end writes from its start.
    out.setPosition (0);
    out.truncate();
    // All zeros is a valid empty registry: no slot has bit 0 of `active` set, each ring has equal
    // read and write positions, and each ring epoch is even, meaning no reset is under way.
    const juce::HeapBlock<char> zeros (RegistryLayout::fileSize, true);
    out.write (zeros, RegistryLayout::fileSize);
    out.flush();

    // Tested after the flush, so that errors from writing buffered bytes are seen too.
    if (out.getStatus().failed())
    {
        log ("[SharedRegistry] INIT failed: could not initialize registry file");
        return false;
    }

    return true;
}

void SharedReceiverRegistry::mapRegistryFile (const juce::File& file)
{
    // Mapped for reading and writing but not exclusively, since the other processes must be able
    // to map the same file.
    auto mapping = std::make_unique<juce::MemoryMappedFile> (file, juce::MemoryMappedFile::readWrite, false);

    // A file changed under us between the size test and the mapping is not ours to lay the
    // records over: reading past a shorter file's end would end the process.
    if (mapping->getData() == nullptr || mapping->getSize() != RegistryLayout::fileSize)
    {
        log ("[SharedRegistry] INIT failed: map returned null for file=" + quoted (file.getFullPathName()));
        return;
    }

    mappedFile = std::move (mapping);
    // Published only after `mappedFile` owns the mapping; the release store lets a thread that
    // loads the pointer see the finished set-up. The snapshot on the next line reads through
    // `getData()` and so needs this store first.
    data.store (static_cast<RegistryData*> (mappedFile->getData()), std::memory_order_release);
    log ("[SharedRegistry] INIT mapped successfully -> " + getDebugSnapshot());
}

// Tries the mapping again if the last attempt failed on the lock, and returns whether the registry
// is mapped now. After any other failure it changes nothing and returns false.
bool SharedReceiverRegistry::retryInitializationAfterLockTimeout()
{
    if (isMapped())
        return true;

    if (initializationTimedOut.load())
        initializeSharedMemory();

    return isMapped();
}

//==============================================================================
void SharedReceiverRegistry::sendMidi (int slot, const juce::MidiBuffer& midi, juce::uint64 sequence) noexcept
{
    auto* record = slotAt (slot);

    if (record == nullptr || ! record->isClaimed())
        return;

    // Stored before the ring is written: a reader that sees the new `writePos` through its acquire
    // load then sees this number as well. It advances even when the block is dropped.
    record->writeSequence.store (sequence, std::memory_order_relaxed);

    const auto outcome = MidiRing::write (*record, midi);
    auto& counters = writerCounters[(size_t) slot];

    if (outcome.messagesRejected > 0)
        counters.messagesRejected.fetch_add ((juce::uint64) outcome.messagesRejected, std::memory_order_relaxed);

    if (outcome.blockDropped)
    {
        counters.blocksDropped.fetch_add (1, std::memory_order_relaxed);
        // Rejected messages are already counted above and are taken out here, so that no event
        // counts twice. A dropped block of 10 events with 2 overlong ones adds 8 here and 2 to
        // `messagesRejected`.
        counters.eventsDropped.fetch_add ((juce::uint64) (midi.getNumEvents() - outcome.messagesRejected), std::memory_order_relaxed);
    }
}

bool SharedReceiverRegistry::resetRing (int slot, bool allNotesOff) noexcept
{
    auto* record = slotAt (slot);

    // `MidiRing::reset` belongs to the ring's writer alone, so an instance without the writer
    // claim must not get that far. False tells the caller that the ring was left as it was.
    if (record == nullptr || ! record->isClaimed() || ! holdsWriterClaim (slot))
        return false;

    MidiRing::reset (*record, allNotesOff);
    return true;
}

void SharedReceiverRegistry::countChange() noexcept
{
    if (auto* records = getData())
        records->header.bumpVersion();
}

bool SharedReceiverRegistry::isSlotClaimed (int slot) const noexcept
{
    const auto* record = slotAt (slot);
    return record != nullptr && record->isClaimed();
}

// Sets a flag for the receiver to act on and does not wait for it. A request left on an unclaimed
// slot does not reach the next owner, because registration clears the flag.
void SharedReceiverRegistry::requestAllNotesOff (int slot) noexcept
{
    if (auto* record = slotAt (slot))
        record->allNotesOffRequested.store (1, std::memory_order_release);
}

// Totals over all slots since this object was made. The counters are loaded one by one while the
// audio thread may add to them, so the sums are not a snapshot of a single moment.
SharedReceiverRegistry::WriterStatistics SharedReceiverRegistry::getWriterStatistics() const noexcept
{
    WriterStatistics total;

    for (const auto& counters : writerCounters)
    {
        total.blocksDropped += counters.blocksDropped.load (std::memory_order_relaxed);
        total.eventsDropped += counters.eventsDropped.load (std::memory_order_relaxed);
        total.messagesRejected += counters.messagesRejected.load (std::memory_order_relaxed);
    }

    return total;
}

void SharedReceiverRegistry::logWriterDiagnostics() const
{
    // A second thread gives up instead of waiting: the one holding the lock is already reporting
    // the same counters, and `reportedCounters` must have one user at a time.
    const juce::SpinLock::ScopedTryLockType guard (writerReportLock);
    if (! guard.isLocked())
        return;

    const auto now = juce::Time::getMillisecondCounter();
    const auto last = lastWriterReportMs.load();

    // Zero means nothing was reported yet. The unsigned difference stays right when the
    // millisecond counter wraps: last 4294966000 and now 4000 give 5296, which is past the
    // interval.
    if (last != 0 && now - last < writerReportIntervalMs)
        return;

    bool reported = false;

    for (size_t i = 0; i < writerCounters.size(); ++i)
    {
        const WriterStatistics current { writerCounters[i].blocksDropped.load(), writerCounters[i].eventsDropped.load(),
                                         writerCounters[i].messagesRejected.load() };
        auto& previous = reportedCounters[i];

        if (current.blocksDropped != previous.blocksDropped)
        {
            log ("[SharedRegistry] WRITE dropped " + juce::String (current.blocksDropped - previous.blocksDropped) + " block(s) with "
                 + juce::String (current.eventsDropped - previous.eventsDropped) + " event(s) for slot=" + juce::String ((int) i)
                 + ": the receiver has not read its ring");
            reported = true;
        }

        if (current.messagesRejected != previous.messagesRejected)
        {
            log ("[SharedRegistry] WRITE rejected " + juce::String (current.messagesRejected - previous.messagesRejected)
                 + " message(s) longer than " + juce::String ((int) RegistryLayout::maxMessageSize)
                 + " bytes for slot=" + juce::String ((int) i));
            reported = true;
        }

        // Moved forward only by a pass that got past the interval test, so losses during the wait
        // add up: drops of 3 and then 4 blocks appear as one line with 7.
        previous = current;
    }

    // The interval runs from the last pass that logged something, so quiet passes do not delay the
    // next report. A counter value of 0 is stored as 1, since 0 stands for "never".
    if (reported)
        lastWriterReportMs = juce::jmax ((juce::uint32) 1, now);
}

// Lists the claimed slots without the registry lock. The last field tells whether this instance
// could write to the slot: it holds the claim already, or the claim file is free. Its own claim is
// tested first, which spares the file test. It opens files and may log, so it is not for the audio
// thread.
juce::Array<SharedReceiverRegistry::ReceiverInfo> SharedReceiverRegistry::getReceivers() const
{
    juce::Array<ReceiverInfo> receivers;
    auto* records = getData();

    if (records == nullptr)
        return receivers;

    for (int i = 0; i < RegistryLayout::slotCount; ++i)
    {
        const auto& slot = records->slots[i];
        if (slot.isClaimed())
            receivers.add ({ i, SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize),
                             SlotText::read (slot.name, RegistryLayout::nameFieldSize),
                             holdsWriterClaim (i) || orvantis::platform::FileClaim::isFree (getWriterClaimPath ((unsigned int) i)) });
    }

    logWriterDiagnostics();
    return receivers;
}

// The same list from shared memory alone: no claim files are tested, the writer field is not
// filled in from them, and nothing is logged.
juce::Array<SharedReceiverRegistry::ReceiverInfo> SharedReceiverRegistry::readReceivers() const
{
    juce::Array<ReceiverInfo> receivers;
    if (auto* records = getData())
        for (int i = 0; i < RegistryLayout::slotCount; ++i)
            if (const auto& slot = records->slots[i]; slot.isClaimed())
                receivers.add ({ i, SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize),
                                 SlotText::read (slot.name, RegistryLayout::nameFieldSize) });

    return receivers;
}

int SharedReceiverRegistry::getSlotForUuid (const juce::String& uuid) const
{
    for (int i = 0; i < RegistryLayout::slotCount; ++i)
        if (isSlotActiveForUuid (i, uuid))
            return i;

    return -1;
}

// Reads the stored count, which is only as fresh as the last registration, removal or cleanup that
// changed it. `countClaimedSlots` looks at the slots themselves.
int SharedReceiverRegistry::getActiveSlotCount() const noexcept
{
    auto* records = getData();
    return records != nullptr ? records->header.count.load (std::memory_order_acquire) : 0;
}

int SharedReceiverRegistry::countClaimedSlots() const noexcept
{
    auto* records = getData();
    int claimed = 0;

    if (records != nullptr)
        for (const auto& slot : records->slots)
            if (slot.isClaimed())
                ++claimed;

    return claimed;
}

//==============================================================================
juce::String SharedReceiverRegistry::findDeathReason (unsigned int slot, juce::int64 nowMs) const
{
    const auto heartbeat = getData()->slots[slot].heartbeatMs.load (std::memory_order_acquire);

    if (heartbeat <= 0)
        return "heartbeat-stale(0ms)";

    // With a heartbeat of 50000, a time of 60000 gives an age of 10000 and passes, while 60001 is
    // stale. A heartbeat ahead of the clock gives a negative age and passes, leaving the decision
    // to the pid file.
    if (nowMs - heartbeat > deadHeartbeatAgeMs)
        return "heartbeat-stale(" + juce::String (nowMs - heartbeat) + "ms)";

    const auto pidFile = getPidFilePath (slot);
    if (! isPlainFile (pidFile))
        return "pid-file-missing";

    const auto processId = pidFile.loadFileAsString().trim().getLargeIntValue();

    // Catches a receiver whose process ended moments ago, while its last heartbeat is still fresh.
    if (orvantis::platform::ProcessIds::exists (processId))
        return {};

    return "pid-dead-or-invalid(" + juce::String (processId) + ")";
}

// Wipes a slot and deletes its pid file, so that no later owner is judged by the old process id.
// The caller holds the registry lock and must update the header's count and version afterwards.
void SharedReceiverRegistry::releaseSlot (unsigned int slot)
{
    auto& record = getData()->slots[slot];

    record.active.store (0, std::memory_order_release);
    record.allNotesOffRequested.store (0, std::memory_order_relaxed);
    record.writeSequence.store (0, std::memory_order_relaxed);
    record.readSequence.store (0, std::memory_order_relaxed);
    record.heartbeatMs.store (0, std::memory_order_relaxed);
    record.writePos.store (0, std::memory_order_release);
    record.readPos.store (0, std::memory_order_release);
    SlotText::clear (record.uuid, RegistryLayout::uuidFieldSize);
    SlotText::clear (record.name, RegistryLayout::nameFieldSize);
    getPidFilePath (slot).deleteFile();
}

int SharedReceiverRegistry::cleanupDeadReceivers (CleanupLog logging)
{
    auto* records = getData();
    if (records == nullptr)
        return 0;

    int freed = 0;

    {
        // The inner block ends this hold before the writer report at the bottom, which needs no
        // registry lock and would only keep other processes waiting.
        const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

        if (! hold.isHeld())
        {
            log ("[SharedRegistry] CLEANUP skipped: could not acquire registry lock");
            return 0;
        }

        const auto now = wallClockMs();
        bool changed = false;

        for (unsigned int i = 0; i < (unsigned int) RegistryLayout::slotCount; ++i)
        {
            auto& slot = records->slots[i];
            auto observed = slot.active.load (std::memory_order_acquire);

            if ((observed & 1u) == 0)
                continue;

            const auto reason = findDeathReason (i, now);
            if (reason.isEmpty())
                continue;

            // A damaged active byte (bit 0 set, other bits too) is freed like a clean one.
            if (! slot.active.compare_exchange_strong (observed, 0, std::memory_order_acq_rel))
                continue;

            releaseSlot (i);
            log ("[SharedRegistry] CLEANUP removed ghost slot=" + juce::String (i) + ", reason=" + reason);
            changed = true;
            ++freed;
        }

        if (changed)
        {
            // Counted afresh rather than reduced by `freed`, so a count that was wrong before is
            // corrected as well.
            records->header.count.store (countClaimedSlots(), std::memory_order_release);
            const auto version = records->header.bumpVersion();
            log ("[SharedRegistry] CLEANUP summary -> count=" + juce::String (records->header.count.load())
                 + ", version=" + juce::String (version) + ", activeSlots=[" + buildActiveSlotsSummary() + "]");
        }
        else if (logging == CleanupLog::everySweep)
        {
            log ("[SharedRegistry] CLEANUP summary -> no changes, count=" + juce::String (records->header.count.load()) + ", activeSlots=["
                 + buildActiveSlotsSummary() + "]");
        }
    }

    logWriterDiagnostics();
    return freed;
}

//==============================================================================
void SharedReceiverRegistry::resetSlotForOwner (ReceiverSlot& slot, const juce::String& name, juce::int64 nowMs) noexcept
{
    SlotText::write (slot.name, RegistryLayout::nameFieldSize, name);
    slot.allNotesOffRequested.store (0, std::memory_order_relaxed);
    slot.writeSequence.store (0, std::memory_order_relaxed);
    slot.readSequence.store (0, std::memory_order_relaxed);
    slot.heartbeatMs.store (nowMs, std::memory_order_release);
    slot.writePos.store (0, std::memory_order_release);
    slot.readPos.store (0, std::memory_order_release);
}

int SharedReceiverRegistry::registerReceiver (const juce::String& name, const juce::String& uuid, bool quiet)
{
    return registerReceiver ([&name] (int) { return name; }, uuid, quiet);
}

// Returns the slot given to `uuid`, or -1. `nameForSlot` receives the index because a name may
// depend on the slot, which is not known beforehand; it runs under the registry lock and should be
// quick. `quiet` silences the unmapped and full-table messages but not a failed lock.
int SharedReceiverRegistry::registerReceiver (const std::function<juce::String (int)>& nameForSlot, const juce::String& uuid, bool quiet)
{
    auto* records = getData();

    if (records == nullptr)
    {
        // Said once per run of failures, like a full table: the receiver retries every 250 ms.
        if (! quiet)
            log ("[SharedRegistry] REGISTER failed: shared data is null");
        return -1;
    }

    const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

    if (! hold.isHeld())
    {
        log ("[SharedRegistry] REGISTER failed: could not acquire registry lock");
        return -1;
    }

    const auto owner = uuid.isEmpty() ? ReceiverUuid::generate() : uuid;
    const auto now = wallClockMs();
    int found = -1;
    bool reused = false;

    // The whole table is searched for the uuid before any free slot is taken. Otherwise a receiver
    // registered in slot 3 would get a second slot as soon as slot 0 became free.
    for (int i = 0; i < RegistryLayout::slotCount && found < 0; ++i)
    {
        if (isSlotActiveForUuid (i, owner))
        {
            resetSlotForOwner (records->slots[i], nameForSlot (i), now);
            found = i;
            reused = true;
        }
    }

    for (int i = 0; i < RegistryLayout::slotCount && found < 0; ++i)
    {
        auto& slot = records->slots[i];
        auto observed = slot.active.load (std::memory_order_acquire);

        // A free slot is one whose bit 0 is clear, whatever a damaged file left in the others.
        if ((observed & 1u) != 0 || ! slot.active.compare_exchange_strong (observed, 1, std::memory_order_acq_rel))
            continue;

        SlotText::write (slot.uuid, RegistryLayout::uuidFieldSize, owner);
        resetSlotForOwner (slot, nameForSlot (i), now);
        found = i;
    }

    if (found < 0)
    {
        if (! quiet)
            log ("[SharedRegistry] REGISTER failed: no free slots (count=" + juce::String (records->header.count.load()) + ", activeSlots=["
                 + buildActiveSlotsSummary() + "])");
        return -1;
    }

    // Still under the lock, so a cleanup in another process cannot meet the claimed slot before
    // its pid file has been written.
    writePidFile ((unsigned int) found);
    records->header.count.store (countClaimedSlots(), std::memory_order_release);
    const auto version = records->header.bumpVersion();

    const auto& slot = records->slots[found];
    const auto storedName = SlotText::read (slot.name, RegistryLayout::nameFieldSize).trim();
    const auto head = reused
        ? "[SharedRegistry] REGISTER reused slot=" + juce::String (found) + ", name=" + quoted (storedName) + ", uuid=" + owner
        : "[SharedRegistry] REGISTER slot=" + juce::String (found) + ", name=" + quoted (storedName)
            + ", uuid=" + SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize).trim();

    log (head + ", count=" + juce::String (records->header.count.load()) + ", version=" + juce::String (version) + ", activeSlots=["
         + buildActiveSlotsSummary() + "]");
    return found;
}

void SharedReceiverRegistry::unregisterReceiver (int slot, const juce::String& uuid)
{
    auto* records = getData();
    if (records == nullptr || ! isValidSlot (slot))
        return;

    const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

    if (! hold.isHeld())
    {
        log ("[SharedRegistry] UNREGISTER failed: could not acquire registry lock for slot=" + juce::String (slot));
        return;
    }

    auto& record = records->slots[slot];

    // Protects a new owner from a late call by the previous one. An empty uuid skips this test and
    // frees the slot whoever holds it.
    if (uuid.isNotEmpty()
        && ! SlotText::equalsTrimmed (record.uuid, RegistryLayout::uuidFieldSize, uuid.toRawUTF8(), uuid.getNumBytesAsUTF8()))
    {
        log ("[SharedRegistry] UNREGISTER skipped slot=" + juce::String (slot) + " because uuid no longer matches");
        return;
    }

    // A slot that was free already ends here, so a repeated call leaves the count and version
    // alone.
    if ((record.active.exchange (0, std::memory_order_acq_rel) & 1u) == 0)
        return;

    releaseSlot ((unsigned int) slot);
    records->header.count.store (countClaimedSlots(), std::memory_order_release);
    const auto version = records->header.bumpVersion();

    log ("[SharedRegistry] UNREGISTER slot=" + juce::String (slot) + ", count=" + juce::String (records->header.count.load())
         + ", version=" + juce::String (version) + ", activeSlots=[" + buildActiveSlotsSummary() + "]");
}

// Renews the heartbeat. False means the slot no longer belongs to `uuid` or the lock was not
// obtained; the caller cannot tell these apart from the result.
bool SharedReceiverRegistry::touchReceiverSlot (int slot, const juce::String& uuid)
{
    // A first test without the lock spares the wait when the slot is already lost. It is repeated
    // under the lock, since a cleanup may free the slot in between.
    if (! isSlotActiveForUuid (slot, uuid))
        return false;

    const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

    if (! hold.isHeld())
    {
        log ("[SharedRegistry] HEARTBEAT skipped: could not acquire registry lock for slot=" + juce::String (slot));
        return false;
    }

    if (! isSlotActiveForUuid (slot, uuid))
        return false;

    getData()->slots[slot].heartbeatMs.store (wallClockMs(), std::memory_order_release);

    // Puts back a pid file that has gone missing; without it the next cleanup would free this slot
    // despite its fresh heartbeat.
    if (! isPlainFile (getPidFilePath ((unsigned int) slot)))
        writePidFile ((unsigned int) slot);

    return true;
}

bool SharedReceiverRegistry::writeSlotName (int slot, const juce::String& uuid, const juce::String& name)
{
    if (! isSlotActiveForUuid (slot, uuid))
        return false;

    const orvantis::platform::RegistryLock::ScopedHold hold (registryLock);

    if (! hold.isHeld())
    {
        log ("[SharedRegistry] RENAME failed: could not acquire registry lock for slot=" + juce::String (slot));
        return false;
    }

    // Tested again under the lock: the cleanup may have given the slot away meanwhile.
    if (! isSlotActiveForUuid (slot, uuid))
        return false;

    auto* records = getData();
    SlotText::write (records->slots[slot].name, RegistryLayout::nameFieldSize, name);
    records->header.bumpVersion();
    return true;
}

bool SharedReceiverRegistry::isSlotActiveForUuid (int slot, const juce::String& uuid) const noexcept
{
    return isSlotActiveForUuid (slot, uuid.toRawUTF8(), uuid.getNumBytesAsUTF8());
}

// The form for callers that keep the uuid as UTF-8 bytes. It takes no lock, so the answer may be
// outdated at once; code that goes on to change the slot asks again under the registry lock.
bool SharedReceiverRegistry::isSlotActiveForUuid (int slot, const char* uuidUtf8, size_t uuidLength) const noexcept
{
    const auto* record = slotAt (slot);
    return record != nullptr && record->isClaimed()
        && SlotText::equalsTrimmed (record->uuid, RegistryLayout::uuidFieldSize, uuidUtf8, uuidLength);
}

void SharedReceiverRegistry::writePidFile (unsigned int slot)
{
    const auto file = getPidFilePath (slot);

    if (file.isDirectory())
        file.deleteFile(); // only an empty folder goes; the write below then fails on a full one

    // Written to a temporary file and renamed over the old one, so a reader never sees half.
    orvantis::replaceFileText (file, juce::String (orvantis::platform::ProcessIds::getOwnId()));
}

//==============================================================================
juce::String SharedReceiverRegistry::buildActiveSlotsSummary() const
{
    auto* records = getData();
    if (records == nullptr)
        return "data=null";

    juce::StringArray entries;

    for (int i = 0; i < RegistryLayout::slotCount; ++i)
    {
        const auto& slot = records->slots[i];
        if (! slot.isClaimed())
            continue;

        auto name = SlotText::read (slot.name, RegistryLayout::nameFieldSize).trim();
        if (name.isEmpty())
            name = "<empty>";

        const auto uuid = SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize).trim().substring (0, 8);
        entries.add ("#" + juce::String (i) + ":" + name + ":" + uuid);
    }

    return entries.isEmpty() ? juce::String ("none") : entries.joinIntoString (", ");
}

// Describes the file, the header, the claimed slots and the pid files in one line for the log. It
// works unmapped too, with "n/a" in place of the header's values.
juce::String SharedReceiverRegistry::getDebugSnapshot() const
{
    const auto file = getRegistryFile();
    const bool exists = isPlainFile (file);
    auto* records = getData();

    juce::StringArray parts;
    parts.add ("registryFile=" + quoted (file.getFullPathName()));
    parts.add (juce::String ("exists=") + (exists ? "yes" : "no"));
    parts.add ("size=" + juce::String (exists ? file.getSize() : (juce::int64) 0));
    parts.add (juce::String ("mapped=") + (records != nullptr ? "yes" : "no"));

    if (records != nullptr)
    {
        parts.add ("version=" + juce::String (records->header.version.load()));
        parts.add ("count=" + juce::String (records->header.count.load()));
    }
    else
    {
        parts.add ("version=n/a");
        parts.add ("count=n/a");
    }

    parts.add ("activeSlots=[" + buildActiveSlotsSummary() + "]");

    juce::StringArray pidFiles;
    // Covers free slots as well, so a pid file left behind without an owner shows up.
    for (unsigned int i = 0; i < (unsigned int) RegistryLayout::slotCount; ++i)
    {
        const auto pidFile = getPidFilePath (i);
        pidFiles.add ("#" + juce::String (i) + "="
                      + (isPlainFile (pidFile) ? pidFile.loadFileAsString().trim() : juce::String ("missing")));
    }

    parts.add ("pidFiles=[" + pidFiles.joinIntoString (", ") + "]");
    return parts.joinIntoString (", ");
}
