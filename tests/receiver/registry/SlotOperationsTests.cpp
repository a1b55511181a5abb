/*
 * Checks what the slot methods of SharedReceiverRegistry do to the shared data. A test calls a
 * public method and then looks at the raw slot, the header counters, the pid files or the log. A
 * receiver is identified by slot number and uuid together, so a caller with an outdated slot
 * number cannot change a slot that has a new owner. Claims, releases and renames raise the header
 * version, while refused calls leave it as it was. The five slots are numbered 0 to 4, and several
 * tests use -1 and 5 as the nearest numbers outside that range.
 */
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/ProcessIds.h"
#include "receiver/registry/SharedReceiverRegistry.h"
#include "receiver/registry/SlotText.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Gives a 32-digit uuid from a small number: 7 becomes 31 zeros and a 7. The first eight digits
// are therefore zeros, which is why log summaries below show 00000000 for these receivers.
juce::String uuidNumber (int n)
{
    return juce::String::toHexString (n).paddedLeft ('0', 32);
}

// Reads the name field in the shared data directly, so the check does not depend on getReceivers.
juce::String storedName (const SharedReceiverRegistry& registry, int slot)
{
    return SlotText::read (registry.getData()->slots[slot].name, RegistryLayout::nameFieldSize);
}

// Searches from the newest line back to the oldest and returns -1 if nothing matches, also for an
// empty log.
int lastLogLineIndexStartingWith (const juce::String& prefix)
{
    const auto lines = logMessages();
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith (prefix))
            return i;
    return -1;
}

// The registry is a member, so each test gets a newly constructed one before its body runs.
class SlotOperations : public ::testing::Test
{
protected:
    SharedReceiverRegistry registry;
    // Dereferences without a check, so it may be used only while the registry is mapped.
    RegistryData& data() { return *registry.getData(); }
};
} // namespace

TEST_F (SlotOperations, RegistrationClaimsTheLowestFreeSlotAndWritesEveryField)
{
    ASSERT_TRUE (registry.isMapped());
    // Taken before the registrations, so it is a lower bound for the heartbeat that they store.
    const auto before = juce::Time::currentTimeMillis();

    EXPECT_EQ (registry.registerReceiver ("Receiver", uuidNumber (1), false), 0);
    EXPECT_EQ (registry.registerReceiver ("Bass", uuidNumber (2), false), 1);

    const auto& slot = data().slots[1];
    EXPECT_EQ (slot.active.load(), 1);
    EXPECT_EQ (SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize), uuidNumber (2));
    EXPECT_EQ (storedName (registry, 1), "Bass");
    EXPECT_GE (slot.heartbeatMs.load(), before);
    EXPECT_EQ (data().header.count.load(), 2);
    // Two registrations raise the version twice, once for each claim.
    EXPECT_EQ (data().header.version.load(), 2);

    const auto pidFile = SharedReceiverRegistry::getPidFilePath (1);
    EXPECT_EQ (pidFile.loadFileAsString(), juce::String (orvantis::platform::ProcessIds::getOwnId()));

    // The summary lists slot number, name and the first eight characters of the uuid.
    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER slot=1, name=\"Bass\", uuid=" + uuidNumber (2)
                              + ", count=2, version=2, activeSlots=[#0:Receiver:00000000, #1:Bass:00000000]"));
}

TEST_F (SlotOperations, RegisteringTheSameUuidAgainReusesItsSlotAndEmptiesTheRing)
{
    ASSERT_EQ (registry.registerReceiver ("Lead", uuidNumber (7), false), 0);
    auto& slot = data().slots[0];
    // Non-zero values stand in for a ring in use, so that the reset by the second registration can
    // be seen.
    slot.writePos = 90;
    slot.readPos = 45;
    slot.writeSequence = 12;
    slot.allNotesOffRequested = 1;

    EXPECT_EQ (registry.registerReceiver ("Lead 2", uuidNumber (7), false), 0);

    EXPECT_EQ (slot.writePos.load(), 0u);
    EXPECT_EQ (slot.readPos.load(), 0u);
    EXPECT_EQ (slot.writeSequence.load(), 0u);
    EXPECT_EQ (slot.allNotesOffRequested.load(), 0);
    EXPECT_EQ (storedName (registry, 0), "Lead 2");
    // The receiver was already counted, so the count stays at 1, while the version still moves on
    // to 2.
    EXPECT_EQ (data().header.count.load(), 1);
    EXPECT_EQ (data().header.version.load(), 2);
    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER reused slot=0, name=\"Lead 2\", uuid=" + uuidNumber (7)));
}

TEST_F (SlotOperations, AnEmptyUuidClaimsUnderAFreshOne)
{
    EXPECT_EQ (registry.registerReceiver ("Pad", {}, false), 0);
    const auto stored = SlotText::read (data().slots[0].uuid, RegistryLayout::uuidFieldSize);
    // The registry makes up a uuid of its own: 32 lower-case hex digits without dashes.
    EXPECT_EQ (stored.length(), 32);
    EXPECT_TRUE (stored.containsOnly ("0123456789abcdef"));
}

TEST_F (SlotOperations, ASixthReceiverGetsNoSlot)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (registry.registerReceiver ("R", uuidNumber (i + 1), false), i);

    EXPECT_EQ (registry.registerReceiver ("R", uuidNumber (6), false), -1);
    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER failed: no free slots (count=5, activeSlots=[#0:R:00000000"));

    // With the last argument true, the same failure returns -1 but adds no line to the log.
    const auto linesBefore = logMessages().size();
    EXPECT_EQ (registry.registerReceiver ("R", uuidNumber (6), true), -1);
    EXPECT_EQ (logMessages().size(), linesBefore);
}

TEST_F (SlotOperations, AReleasedSlotIsClaimedAgainFirst)
{
    registry.registerReceiver ("A", uuidNumber (1), false);
    registry.registerReceiver ("B", uuidNumber (2), false);
    registry.unregisterReceiver (0, uuidNumber (1));

    // Slots 0 and 2 to 4 are free at this point, and the search takes the lowest.
    EXPECT_EQ (registry.registerReceiver ("C", uuidNumber (3), false), 0);
}

TEST_F (SlotOperations, ReleaseZeroesTheSlotButNotItsRing)
{
    // A second receiver stays registered, so the count must fall to 1 and not simply to 0.
    registry.registerReceiver ("Chords", uuidNumber (4), false);
    registry.registerReceiver ("Arp", uuidNumber (5), false);
    auto& slot = data().slots[1];
    juce::MidiBuffer midi;
    // One event gives the ring and the write position something to hold before the release.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    registry.sendMidi (1, midi, 9);
    const auto versionBefore = data().header.version.load();

    registry.unregisterReceiver (1, uuidNumber (5));

    EXPECT_EQ (slot.active.load(), 0);
    EXPECT_EQ (slot.writePos.load(), 0u);
    EXPECT_EQ (slot.writeSequence.load(), 0u);
    EXPECT_EQ (slot.heartbeatMs.load(), 0);
    EXPECT_EQ (SlotText::read (slot.uuid, RegistryLayout::uuidFieldSize), "");
    EXPECT_EQ (storedName (registry, 1), "");
    // A record has six bytes in front of the MIDI message, so the note-on status of the first
    // event is at index 6.
    EXPECT_EQ (slot.midiRing[6], 0x90); // the ring keeps its bytes
    EXPECT_FALSE (SharedReceiverRegistry::getPidFilePath (1).exists());
    EXPECT_EQ (data().header.count.load(), 1);
    EXPECT_EQ (data().header.version.load(), versionBefore + 1);
    EXPECT_TRUE (logContains ("[SharedRegistry] UNREGISTER slot=1, count=1, version="));
}

TEST_F (SlotOperations, ReleaseLeavesASlotThatNowBelongsToAnother)
{
    registry.registerReceiver ("Old", uuidNumber (1), false);
    // Slot 0 changes hands here: the first receiver leaves and a second one claims the same
    // number.
    registry.unregisterReceiver (0, uuidNumber (1));
    registry.registerReceiver ("New", uuidNumber (2), false);
    const auto versionBefore = data().header.version.load();

    // The first owner releases once more with its old uuid. Without the comparison of uuids this
    // would throw out the new receiver.
    registry.unregisterReceiver (0, uuidNumber (1));

    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (2)), 0);
    EXPECT_EQ (data().header.version.load(), versionBefore);
    EXPECT_TRUE (logContains ("[SharedRegistry] UNREGISTER skipped slot=0 because uuid no longer matches"));
}

TEST_F (SlotOperations, ReleasingAFreeSlotSaysNothing)
{
    registry.registerReceiver ("Old", uuidNumber (1), false);
    registry.unregisterReceiver (0, uuidNumber (1));
    const auto lines = logMessages().size();

    // The three calls cover a slot that is already free and the numbers just below and just above
    // the valid range.
    registry.unregisterReceiver (0, {});
    registry.unregisterReceiver (-1, {});
    registry.unregisterReceiver (5, {});

    EXPECT_EQ (logMessages().size(), lines);
}

TEST_F (SlotOperations, HeartbeatRenewsTheTimeAndRewritesAMissingPidFile)
{
    registry.registerReceiver ("Keys", uuidNumber (3), false);
    auto& slot = data().slots[0];
    // A time shortly after the epoch, so the renewed value cannot be mistaken for the old one.
    slot.heartbeatMs = 1000;
    SharedReceiverRegistry::getPidFilePath (0).deleteFile();

    EXPECT_TRUE (registry.touchReceiverSlot (0, uuidNumber (3)));

    EXPECT_GT (slot.heartbeatMs.load(), juce::Time::currentTimeMillis() - 5000);
    EXPECT_EQ (SharedReceiverRegistry::getPidFilePath (0).loadFileAsString(), juce::String (orvantis::platform::ProcessIds::getOwnId()));

    // A pid file that became an empty folder is replaced by the file.
    SharedReceiverRegistry::getPidFilePath (0).deleteFile();
    // A folder at this path would keep the file from being written, so the heartbeat has to remove
    // it first.
    SharedReceiverRegistry::getPidFilePath (0).createDirectory();
    EXPECT_TRUE (registry.touchReceiverSlot (0, uuidNumber (3)));
    EXPECT_TRUE (SharedReceiverRegistry::getPidFilePath (0).existsAsFile());
}

TEST_F (SlotOperations, HeartbeatOfAnotherReceiversSlotChangesNothing)
{
    registry.registerReceiver ("Keys", uuidNumber (3), false);
    // A recognisable old time: if one of the refused calls below renewed the heartbeat, the value
    // would no longer be 1000.
    data().slots[0].heartbeatMs = 1000;

    EXPECT_FALSE (registry.touchReceiverSlot (0, uuidNumber (4)));
    EXPECT_FALSE (registry.touchReceiverSlot (-1, uuidNumber (3)));
    EXPECT_FALSE (registry.touchReceiverSlot (5, uuidNumber (3)));
    EXPECT_EQ (data().slots[0].heartbeatMs.load(), 1000);
}

TEST_F (SlotOperations, ReceiversAreListedInSlotOrderAsStored)
{
    registry.registerReceiver ("a", uuidNumber (1), false);
    registry.registerReceiver (" Bass ", uuidNumber (2), false);
    registry.registerReceiver ("c", uuidNumber (3), false);
    registry.registerReceiver ("Pad", uuidNumber (4), false);
    // An empty uuid skips the owner check, so these calls release slots 0 and 2 whoever holds
    // them.
    registry.unregisterReceiver (0, {});
    registry.unregisterReceiver (2, {});

    const auto receivers = registry.getReceivers();
    ASSERT_EQ (receivers.size(), 2);
    EXPECT_EQ (receivers[0].slot, 1);
    // The blanks around the name are part of what was stored and come back unchanged.
    EXPECT_EQ (receivers[0].name, " Bass ");
    EXPECT_EQ (receivers[0].uuid, uuidNumber (2));
    EXPECT_EQ (receivers[1].slot, 3);
}

TEST_F (SlotOperations, SlotLookupTrimsTheStoredUuidAndIgnoresFreeSlots)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    // Writes past the registry's own methods to get a padded uuid into the slot, which a lookup
    // with the plain uuid must still find.
    SlotText::write (data().slots[0].uuid, RegistryLayout::uuidFieldSize, uuidNumber (1) + "  ");

    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (1)), 0);
    EXPECT_TRUE (registry.isSlotActiveForUuid (0, uuidNumber (1)));
    // An empty uuid matches no slot, not even a free one whose uuid field is empty.
    EXPECT_EQ (registry.getSlotForUuid ({}), -1);
    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (1).toUpperCase() + "X"), -1);

    // Slot 2 now has a matching uuid but was never claimed, so the active byte alone decides that
    // it is not found.
    SlotText::write (data().slots[2].uuid, RegistryLayout::uuidFieldSize, uuidNumber (9));
    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (9)), -1); // active byte 0
    EXPECT_FALSE (registry.isSlotActiveForUuid (-1, uuidNumber (1)));
    EXPECT_FALSE (registry.isSlotActiveForUuid (5, uuidNumber (1)));
}

TEST_F (SlotOperations, ADamagedActiveByteIsReadByItsLowestBit)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    // In binary, 3 is 11 and 2 is 10. Bit 0 is set in the first, so slot 0 counts as taken; it is
    // clear in the second, so slot 1 can be claimed.
    data().slots[0].active = 3;
    data().slots[1].active = 2; // bit 0 clear: free

    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (1)), 0);
    EXPECT_EQ (registry.registerReceiver ("y", uuidNumber (2), false), 1);
    // The claim stores a plain 1 and does not merely set the lowest bit, which would have left 3.
    EXPECT_EQ (data().slots[1].active.load(), 1);
}

TEST_F (SlotOperations, NamesAreCutTo31BytesWithoutAHalfCharacter)
{
    registry.registerReceiver ("This name is forty characters long, yes!", uuidNumber (1), false);
    // Exactly 31 bytes are left of the name, and the byte at index 31 remains the closing zero.
    EXPECT_EQ (storedName (registry, 0), "This name is forty characters l");
    EXPECT_EQ (data().slots[0].name[31].load(), 0);

    // 30 ASCII bytes and a two-byte character: the cut falls inside the character.
    const auto name = juce::String ("abcdefghijklmnopqrstuvwxyz1234") + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    registry.registerReceiver (name, uuidNumber (2), false);
    // The name needs 32 bytes. A cut at 31 would keep the first half of the last character, so the
    // whole character is dropped and 30 bytes remain.
    EXPECT_EQ (storedName (registry, 1), "abcdefghijklmnopqrstuvwxyz1234");
}

TEST_F (SlotOperations, RenameWritesTheNameAndCountsTheChange)
{
    registry.registerReceiver ("Receiver", uuidNumber (1), false);
    const auto version = data().header.version.load();

    EXPECT_TRUE (registry.writeSlotName (0, uuidNumber (1), "Strings"));
    EXPECT_EQ (storedName (registry, 0), "Strings");
    // The version goes up by one, so a reader that compares versions can notice the new name.
    EXPECT_EQ (data().header.version.load(), version + 1);

    // The uuid does not own the slot, so the rename is refused and the old name stays.
    EXPECT_FALSE (registry.writeSlotName (0, uuidNumber (2), "Other"));
    EXPECT_EQ (storedName (registry, 0), "Strings");
}

TEST_F (SlotOperations, SendMidiWritesOnlyIntoClaimedSlots)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);

    // An unclaimed slot and the two numbers outside the range: nothing may be written for them.
    registry.sendMidi (1, midi, 5);
    registry.sendMidi (-1, midi, 5);
    registry.sendMidi (5, midi, 5);
    EXPECT_EQ (data().slots[1].writeSequence.load(), 0u);
    EXPECT_EQ (data().slots[1].writePos.load(), 0u);

    registry.sendMidi (0, midi, 5);
    // The sequence takes the number passed with the block, here 5.
    EXPECT_EQ (data().slots[0].writeSequence.load(), 5u);
    // Each of the two events takes 9 bytes, 6 in front of the message and 3 for the message
    // itself, which makes 18.
    EXPECT_EQ (data().slots[0].writePos.load(), 18u);
}

TEST_F (SlotOperations, ADroppedBlockIsCountedAndLoggedAtALimitedRate)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    juce::MidiBuffer midi;
    // At 9 bytes an event, 300 events need 2700 bytes of the ring.
    for (int i = 0; i < 300; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);

    for (int block = 1; block <= 4; ++block)
        registry.sendMidi (0, midi, (juce::uint64) block); // the receiver never reads

    const auto stats = registry.getWriterStatistics();
    // The first block fits. Nothing is read afterwards, so blocks 2, 3 and 4 find too little room
    // and are dropped whole: 3 times 300 gives 900 events.
    EXPECT_EQ (stats.blocksDropped, 3u);
    EXPECT_EQ (stats.eventsDropped, 900u);

    // The three drops are reported together in one line, not one line for each.
    registry.logWriterDiagnostics();
    EXPECT_TRUE (logContains ("[SharedRegistry] WRITE dropped 3 block(s) with 900 event(s) for slot=0"));

    // The ring is still full, so this block is lost as well, but its report follows the previous
    // one too closely to be written.
    registry.sendMidi (0, midi, 5);
    registry.logWriterDiagnostics();
    EXPECT_FALSE (logContains ("[SharedRegistry] WRITE dropped 1 block(s)")); // within five seconds
}

TEST_F (SlotOperations, AllNotesOffIsAFlagInTheSlot)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    registry.requestAllNotesOff (0);
    // Slot 7 does not exist, and the request for it must be ignored.
    registry.requestAllNotesOff (7);
    EXPECT_EQ (data().slots[0].allNotesOffRequested.load(), 1);
}

TEST_F (SlotOperations, DiagnosticsShowSlotsAndPidFiles)
{
    // The first eight digits are replaced to give the summary distinct values; the remaining 24
    // keep the uuid at 32.
    registry.registerReceiver ("Bass", "1a2b3c4d" + uuidNumber (1).substring (8), false);
    registry.registerReceiver ("x", uuidNumber (2), false);
    registry.registerReceiver ("  ", "9f8e7d6c" + uuidNumber (3).substring (8), false);
    registry.unregisterReceiver (1, {});
    // Blanks and a line feed around the number must not reach the snapshot.
    SharedReceiverRegistry::getPidFilePath (2).replaceWithText ("  4711 \n");

    // The free slot 1 is left out, and a name of blanks is shown as a placeholder.
    EXPECT_EQ (registry.buildActiveSlotsSummary(), "#0:Bass:1a2b3c4d, #2:<empty>:9f8e7d6c");

    const auto snapshot = registry.getDebugSnapshot();
    const auto ownId = juce::String (orvantis::platform::ProcessIds::getOwnId());
    // The pid list, unlike the slot summary, has an entry for all five slots. Slot 1 is missing
    // because the release deleted its file.
    EXPECT_TRUE (snapshot.endsWith ("pidFiles=[#0=" + ownId + ", #1=missing, #2=4711, #3=missing, #4=missing]")) << snapshot;
    // Three registrations and one release make version 4 with a count of 2.
    EXPECT_TRUE (snapshot.contains ("mapped=yes, version=4, count=2, activeSlots=[#0:Bass:1a2b3c4d, #2:<empty>:9f8e7d6c]"));
}

TEST_F (SlotOperations, ALockHeldTooLongFailsTheChangeInsteadOfHanging)
{
    registry.registerReceiver ("x", uuidNumber (1), false);
    SharedReceiverRegistry other;
    // A short limit keeps the three blocked calls below well within the time that the test allows.
    other.setLockWaitLimit (100);
    ASSERT_TRUE (registry.getRegistryLock().enter());

    std::thread waiting ([&] {
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (other.registerReceiver ("y", uuidNumber (2), false), -1);
        // The uuid does own slot 0, so the refusal comes from the lock and not from the owner
        // check.
        EXPECT_FALSE (other.touchReceiverSlot (0, uuidNumber (1)));
        other.cleanupDeadReceivers();
        // The difference is unsigned, so it stays correct even if the millisecond counter wraps in
        // between.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) EventDeadline::milliseconds);
    });
    // The lock is released only after the join, so it is held during all three calls.
    waiting.join();
    registry.getRegistryLock().exit();

    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER failed: could not acquire registry lock"));
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP skipped: could not acquire registry lock"));
    EXPECT_GE (lastLogLineIndexStartingWith ("[SharedRegistry] HEARTBEAT skipped"), 0);
}
