/*
 * Drives receiver processors block by block and checks what they play, log, save and write into
 * the shared registry. Most tests open a SharedReceiverRegistry of their own as the main side: it
 * sends MIDI into a slot's ring, asks for silence or looks at the slot fields, while runBlock
 * plays the audio thread. A registry thread inside the receiver renews heartbeats and wins slots
 * back, so its effects are awaited with pollUntil, whereas results of a block or a direct call are
 * checked at once. Two tests add a second process to compete for a uuid or for the registry lock.
 */
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/plugin/ReceiverProcessor.h"
#include "receiver/registry/SlotText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvantis::test;

namespace
{
constexpr int blockSize = 512;

std::unique_ptr<OrvantisReceiverProcessor> makeReceiver()
{
    return std::make_unique<OrvantisReceiverProcessor> ("Orvantis Receiver Instrument");
}

// Renders one block and returns the MIDI left in the buffer. The buffer is passed by value, so the
// caller's host input stays unchanged and can still be compared with the result.
juce::MidiBuffer runBlock (OrvantisReceiverProcessor& receiver, juce::MidiBuffer midi = {}, int samples = blockSize)
{
    juce::AudioBuffer<float> audio (2, samples);
    // A non-zero sample makes the silence check below meaningful: the processor has to clear the
    // buffer, not just leave it alone.
    audio.setSample (0, 0, 0.5f);
    receiver.processBlock (audio, midi);
    EXPECT_EQ (audio.getMagnitude (0, samples), 0.0f);
    return midi;
}

struct Event
{
    int position;
    std::vector<juce::uint8> bytes;
    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
};

// Copies the bytes out of the buffer, so the events stay valid after a temporary MidiBuffer is
// gone. Order is kept, and comparing two of these vectors therefore checks order, positions and
// bytes together.
std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto m : midi)
        events.push_back ({ m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
    return events;
}

juce::String slotName (const SharedReceiverRegistry& registry, int slot)
{
    return SlotText::read (registry.getData()->slots[slot].name, RegistryLayout::nameFieldSize);
}

// Counts log lines by their beginning, for tests where a message must appear an exact number of
// times and not merely be present.
int countLines (const juce::String& prefix)
{
    int count = 0;
    for (const auto& line : logMessages())
        if (line.startsWith (prefix))
            ++count;
    return count;
}

juce::MemoryBlock stateOf (OrvantisReceiverProcessor& receiver)
{
    juce::MemoryBlock state;
    receiver.getStateInformation (state);
    return state;
}

// Builds a saved state by hand: each text in UTF-8 followed by its zero byte, which
// getNumBytesAsUTF8 leaves out and the + 1 adds.
juce::MemoryBlock makeState (const juce::String& name, const juce::String& uuid)
{
    juce::MemoryBlock state;
    state.append (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);
    state.append (uuid.toRawUTF8(), uuid.getNumBytesAsUTF8() + 1);
    return state;
}
} // namespace

TEST (ReceiverProcessor, FirstInstanceTakesSlotZeroUnderTheGenericName)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;

    // One name everywhere: the receiver, its slot and both log lines.
    EXPECT_EQ (receiver->getCurrentSlot(), 0);
    EXPECT_EQ (receiver->getDisplayName(), "Receiver 1");
    EXPECT_EQ (slotName (main, 0), "Receiver 1");
    EXPECT_EQ (receiver->getUuid().length(), 32);
    EXPECT_TRUE (receiver->getUuid().containsOnly ("0123456789abcdef"));
    EXPECT_TRUE (receiver->isConnected());

    const auto lines = logMessages();
    // indexOf compares whole lines and gives -1 when there is no match. The two indices therefore
    // prove both the exact text and the order: the registry logs its registration before the
    // constructor logs the result.
    const auto registered =
        lines.indexOf ("[SharedRegistry] REGISTER slot=0, name=\"Receiver 1\", uuid=" + receiver->getUuid()
                       + ", count=1, version=1, activeSlots=[#0:Receiver 1:" + receiver->getUuid().substring (0, 8) + "]");
    const auto constructed = lines.indexOf ("[OrvantisReceiver] ctor register -> slot=0, name=\"Receiver 1\", uuid=" + receiver->getUuid());
    EXPECT_GE (registered, 0);
    EXPECT_GT (constructed, registered);
}

// Five slots exist, so the sixth receiver is built without one and keeps retrying on its own.
// Freeing slot 2 gives it that slot and the generic name that goes with it, which is the slot
// number plus one.
TEST (ReceiverProcessor, ASixthReceiverWaitsAndTakesTheFirstSlotThatFrees)
{
    std::vector<std::unique_ptr<OrvantisReceiverProcessor>> receivers;
    for (int i = 0; i < 6; ++i)
        receivers.push_back (makeReceiver());

    auto& sixth = *receivers.back();
    EXPECT_EQ (sixth.getCurrentSlot(), -1);
    EXPECT_EQ (sixth.getDisplayName(), "Disconnected");
    // A receiver without a slot must still process a block; runBlock checks that its output is
    // silent.
    runBlock (sixth);

    juce::Thread::sleep (1200); // a heartbeat or two of retries, silently
    // The count stays at one although the retries went on during the sleep: a failure that repeats
    // is not logged again.
    EXPECT_EQ (countLines ("[SharedRegistry] REGISTER failed: no free slots (count=5"), 1);

    receivers[2].reset();
    EXPECT_TRUE (pollUntil ([&] { return sixth.getCurrentSlot() == 2; }));
    EXPECT_EQ (sixth.getDisplayName(), "Receiver 3");
    EXPECT_TRUE (pollUntil ([&] { return logContains ("register result -> slot=2, name=\"Receiver 3\", uuid=" + sixth.getUuid()); }));
}

TEST (ReceiverProcessor, PlaysWhatTheMainSideWroteWithTheSameBytesAndOffsets)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    const auto slot = main.getSlotForUuid (receiver->getUuid());
    ASSERT_EQ (slot, 0);

    // Four kinds of message at the first sample, the last sample (511) and two places between, to
    // show that neither bytes nor offsets change on the way.
    juce::MidiBuffer sent;
    sent.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0);
    sent.addEvent (juce::MidiMessage::controllerEvent (3, 1, 64), 100);
    sent.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 300);
    sent.addEvent (juce::MidiMessage::noteOff (3, 60), 511);
    main.sendMidi (slot, sent, 41);

    juce::MidiBuffer hostInput;
    // Placed at sample 100 like the controller above, so the expected order at an equal position
    // is tested too.
    hostInput.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 80), 100);

    const auto before = juce::Time::currentTimeMillis();
    const auto played = runBlock (*receiver, hostInput);

    auto expected = eventsOf (sent);
    expected.insert (expected.begin() + 1, Event { 100, { 0x90, 40, 80 } }); // the host's own MIDI stays first
    EXPECT_EQ (eventsOf (played), expected);
    EXPECT_GE (receiver->getLastReceiveTimeMs(), before);
    // The receiver reports the sequence number of the block it took (41) and moves its read
    // position up to the write position, so the ring is empty again.
    EXPECT_EQ (main.getData()->slots[slot].readSequence.load(), 41u);
    EXPECT_EQ (main.getData()->slots[slot].readPos.load(), main.getData()->slots[slot].writePos.load());

    EXPECT_TRUE (runBlock (*receiver).isEmpty()); // every record is played once
}

// Without records in the ring, the host's MIDI passes through unchanged and the last receive time
// stays at its initial 0: the host's own events do not count as received.
TEST (ReceiverProcessor, AnEmptyRingLeavesTheHostsMidiAndTheActivityAlone)
{
    auto receiver = makeReceiver();
    juce::MidiBuffer hostInput;
    hostInput.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 80), 7);

    EXPECT_EQ (eventsOf (runBlock (*receiver, hostInput)), eventsOf (hostInput));
    EXPECT_EQ (receiver->getLastReceiveTimeMs(), 0);
}

// Position 600 does not fit a block of 256 samples, so the event moves to the last sample, 255,
// instead of being lost. The note-off in the later silence shows that such a moved note-on is
// still remembered as held.
TEST (ReceiverProcessor, AnEventOutsideTheBlockIsPlayedAtItsEdgeAndSilencedLater)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;

    juce::MidiBuffer sent;
    sent.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 90), 600);
    main.sendMidi (0, sent, 1);

    const auto played = eventsOf (runBlock (*receiver, {}, 256));
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].position, 255);

    main.requestAllNotesOff (0);
    const auto silence = eventsOf (runBlock (*receiver));
    ASSERT_FALSE (silence.empty());
    EXPECT_EQ (silence[0], (Event { 0, { 0x80, 72, 0 } }));
}

// Positions in a second drained block start again from 0. Left alone, its note-on at 5 would come
// before the first block's events and end up with the wrong note-off. An event is therefore never
// placed before the one played ahead of it: 5 becomes 400, right after the note-off there, while
// 450 is already later and stays.
TEST (ReceiverProcessor, TwoBlocksDrainedAtOnceKeepTheirOrder)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;

    juce::MidiBuffer first, second;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    first.addEvent (juce::MidiMessage::noteOff (1, 60), 400);
    second.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 5);
    second.addEvent (juce::MidiMessage::noteOff (1, 60), 450);
    main.sendMidi (0, first, 1);
    main.sendMidi (0, second, 2); // the receiver missed a block

    const auto played = eventsOf (runBlock (*receiver));
    const std::vector<Event> expected {
        { 10, { 0x90, 60, 100 } }, { 400, { 0x80, 60, 0 } }, { 400, { 0x90, 60, 90 } }, { 450, { 0x80, 60, 0 } }
    };
    EXPECT_EQ (played, expected);

    main.requestAllNotesOff (0);
    // 48 is three controllers on 16 channels. A note still held would add a note-off to that.
    EXPECT_EQ (eventsOf (runBlock (*receiver)).size(), 48u); // nothing was left sounding
}

// A silence request sends note-offs for the notes still held, then three controllers on each
// channel, all at sample 0. Records that wait in the ring at that moment are thrown away rather
// than played.
TEST (ReceiverProcessor, ASilenceRequestEndsHeldNotesAndResetsEveryChannel)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;

    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOn (10, 64, (juce::uint8) 100), 1);
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 2);
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 3); // velocity 0 ends it
    main.sendMidi (0, notes, 1);
    runBlock (*receiver);

    juce::MidiBuffer dropped;
    // Still unread when the request arrives, so this note must show up neither as a note-on nor,
    // later, as a held note.
    dropped.addEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 100), 5);
    main.sendMidi (0, dropped, 2);
    main.requestAllNotesOff (0);

    const auto silence = eventsOf (runBlock (*receiver));

    // Channels count from 1 in MidiMessage but from 0 in the status byte, so the note-off for
    // channel 10 is 0x89. Note 62 is missing because its velocity 0 note-on already ended it.
    std::vector<Event> expected { { 0, { 0x80, 60, 0 } }, { 0, { 0x89, 64, 0 } } };
    for (juce::uint8 channel = 0; channel < 16; ++channel)
        for (juce::uint8 controller : { 123, 120, 64 })
            expected.push_back ({ 0, { (juce::uint8) (0xb0 + channel), controller, 0 } });

    EXPECT_EQ (silence, expected);
    // The receiver clears the request itself and skips the unread records, so the next block
    // starts from an empty ring.
    EXPECT_EQ (main.getData()->slots[0].allNotesOffRequested.load(), 0);
    EXPECT_EQ (main.getData()->slots[0].readPos.load(), main.getData()->slots[0].writePos.load());

    // Nothing is held any more, and the dropped note-on was never played.
    main.requestAllNotesOff (0);
    EXPECT_EQ (eventsOf (runBlock (*receiver)).size(), 48u);
}

// The slot is taken away behind the receiver's back, as a cleanup by another instance would do. A
// block that runs in that state must play nothing, and the registry thread must then register the
// same uuid and name again.
TEST (ReceiverProcessor, AFreedSlotIsReportedByTheAudioThreadAndWonBackByTheRegistryThread)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    const auto uuid = receiver->getUuid();
    receiver->setDisplayName ("Bass");

    {
        // Held (it is reentrant) so that the registry thread cannot beat or register meanwhile.
        const orvantis::platform::RegistryLock::ScopedHold hold (main.getRegistryLock());
        ASSERT_TRUE (hold.isHeld());

        // A heartbeat of 0 is as old as one can be, so the cleanup treats the slot as abandoned
        // and frees it.
        main.getData()->slots[0].heartbeatMs = 0;
        main.cleanupDeadReceivers();
        ASSERT_EQ (main.getSlotForUuid (uuid), -1);

        juce::MidiBuffer stale;
        stale.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        main.getData()->slots[0].active = 1; // a slot written while freed must not be played
        main.sendMidi (0, stale, 1);
        main.getData()->slots[0].active = 0;

        // Has to run while the lock is held: once it is released, the registry thread may win the
        // slot back and the block would no longer see a freed one.
        EXPECT_TRUE (runBlock (*receiver).isEmpty());
    }

    // Releasing the lock lets the registry thread in. Slot 0 is free again and is the first one,
    // so the receiver returns to it.
    EXPECT_TRUE (pollUntil ([&] { return main.getSlotForUuid (uuid) == 0; }));
    EXPECT_EQ (receiver->getUuid(), uuid);
    EXPECT_EQ (slotName (main, 0), "Bass");
    EXPECT_TRUE (pollUntil ([] { return logContains ("-> lost slot 0, attempting recovery for uuid="); }));
}

// A record in the ring starts with a 4-byte position and a 2-byte size. The one written here
// claims 300 bytes although just 14 lie between its header and the write position (20 - 6), so it
// cannot be read.
TEST (ReceiverProcessor, ACorruptedRingIsLoggedByTheRegistryThread)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    auto& slot = main.getData()->slots[0];

    // The registry thread reports at the end of each pass. A first pass that starts only after
    // the block (a loaded machine starts threads late) would report before the check below, so
    // the ring is damaged only once that pass has renewed the heartbeat and gone back to sleep.
    slot.heartbeatMs = 0;
    ASSERT_TRUE (pollUntil ([&] { return slot.heartbeatMs.load() != 0; }));
    juce::Thread::sleep (100);

    const std::int32_t position = 0;
    const std::uint16_t size = 300;
    std::memcpy (slot.midiRing, &position, 4);
    std::memcpy (slot.midiRing + 4, &size, 2);
    slot.writePos = 20;

    EXPECT_TRUE (runBlock (*receiver).isEmpty());
    // There is no way to find the next record after a bad size, so the receiver gives up
    // everything unread and jumps to the write position.
    EXPECT_EQ (slot.readPos.load(), 20u);
    EXPECT_FALSE (logContains ("[ReadMidi] CORRUPTED")); // not from the audio thread
    // The readPos in the message is 6, the place right after the header and not the start of the
    // record.
    EXPECT_TRUE (pollUntil ([] { return logContains ("[ReadMidi] CORRUPTED at readPos=6 msgSize=300 -- bailing to writePos"); }));
}

TEST (ReceiverProcessor, SavesItsNameAndUuidAsTwoZeroTerminatedStrings)
{
    auto receiver = makeReceiver();
    receiver->setDisplayName ("Bass");

    const auto state = stateOf (*receiver);
    // Four bytes of "Bass", 32 of the uuid and two zero bytes.
    EXPECT_EQ (state.getSize(), 38u);
    EXPECT_EQ (state, makeState ("Bass", receiver->getUuid()));
}

// Loading a project after a crash: the saved uuid still sits in a slot whose process has ended.
// The receiver first registers under a fresh uuid, then on restoring takes over the old slot and
// leaves its own.
TEST (ReceiverProcessor, RestoringTakesBackTheSavedUuidAndItsSlot)
{
    const juce::String saved = "00112233445566778899aabbccddeeff";
    SharedReceiverRegistry main;
    // Fills slot 0 under another uuid, so the saved one lands in slot 1 and the new receiver in
    // slot 2. All three differ, which shows which slot was really taken.
    ASSERT_EQ (main.registerReceiver ("Keys", juce::String::toHexString (1).paddedLeft ('0', 32), false), 0);
    ASSERT_EQ (main.registerReceiver ("Keys", saved, false), 1); // left behind by a host that crashed
    // The pid file of slot 1 now names a process that has ended, which marks its entry as left
    // behind and free to take over. With a live owner the uuid would be refused, as the duplicated
    // track tests show.
    SharedReceiverRegistry::getPidFilePath (1).replaceWithText (juce::String (findEndedProcessId()));

    auto receiver = makeReceiver();
    ASSERT_EQ (receiver->getCurrentSlot(), 2);
    const auto fresh = receiver->getUuid();

    const auto state = makeState ("Keys", saved);
    receiver->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (receiver->getUuid(), saved);
    EXPECT_EQ (receiver->getCurrentSlot(), 1);
    EXPECT_EQ (receiver->getDisplayName(), "Keys");
    EXPECT_EQ (main.getSlotForUuid (fresh), -1); // the fresh uuid's slot was given back
    EXPECT_TRUE (logContains ("[OrvantisReceiver] setStateInformation -> slot=1, name=\"Keys\", uuid=" + saved));
}

// A state may end before its uuid or hold nothing at all. What is present is applied, and the
// receiver stays registered as it was.
TEST (ReceiverProcessor, AStateOfOnlyANameKeepsTheUuidAndSlot)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    const auto uuid = receiver->getUuid();

    // Size 4 leaves the literal's own zero byte out, so the name must end at the given size and
    // not at a terminator.
    receiver->setStateInformation ("Lead", 4); // no zero byte, no uuid
    EXPECT_EQ (receiver->getDisplayName(), "Lead");
    EXPECT_EQ (receiver->getUuid(), uuid);
    EXPECT_EQ (receiver->getCurrentSlot(), 0);
    EXPECT_EQ (slotName (main, 0), "Lead");

    receiver->setStateInformation ("", 0);
    // A restored empty name is kept as it is, unlike a blank one given to setDisplayName, which
    // falls back to the generic name.
    EXPECT_EQ (receiver->getDisplayName(), "");
    EXPECT_EQ (receiver->getCurrentSlot(), 0);
    EXPECT_EQ (slotName (main, 0), "");
}

class InvalidStoredUuid : public ::testing::TestWithParam<const char*>
{
};

// A stored uuid in the wrong form is ignored, but the name beside it is still applied. The
// receiver keeps the uuid it was built with and stays registered under it.
TEST_P (InvalidStoredUuid, IsNotAdopted)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    const auto uuid = receiver->getUuid();

    const auto state = makeState ("Pad", GetParam());
    receiver->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (receiver->getUuid(), uuid);
    EXPECT_EQ (receiver->getDisplayName(), "Pad");
    EXPECT_EQ (main.getSlotForUuid (uuid), receiver->getCurrentSlot());
    EXPECT_EQ (slotName (main, receiver->getCurrentSlot()), "Pad");
}

// A valid uuid is 32 lowercase hex digits. The texts miss that by upper case, hyphens, one digit
// too few (31), one too many (33), letters that are not hex digits, and bytes that are not text of
// this kind at all.
INSTANTIATE_TEST_SUITE_P (Texts, InvalidStoredUuid,
                          ::testing::Values ("00112233445566778899AABBCCDDEEFF", "00112233-4455-6677-8899-aabbccddeeff",
                                             "00112233445566778899aabbccddeef", "00112233445566778899aabbccddeeff0",
                                             "zz112233445566778899aabbccddeeff", "\xff\xfe garbage"));

// Copying a track hands the same saved state to a second receiver while the first is alive. The
// copy takes the name but must refuse the uuid, or two receivers would share one slot.
TEST (ReceiverProcessor, ADuplicatedTrackGetsAUuidOfItsOwn)
{
    auto original = makeReceiver();
    original->setDisplayName ("Strings");
    const auto state = stateOf (*original);

    auto copy = makeReceiver();
    copy->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (copy->getDisplayName(), "Strings");
    EXPECT_NE (copy->getUuid(), original->getUuid());
    EXPECT_NE (copy->getCurrentSlot(), original->getCurrentSlot());
    EXPECT_GE (copy->getCurrentSlot(), 0);

    SharedReceiverRegistry main;
    // Looked up from the main side, each uuid leads to its own receiver: the original was not
    // pushed out by the copy.
    EXPECT_EQ (main.getSlotForUuid (original->getUuid()), original->getCurrentSlot());
    EXPECT_EQ (main.getSlotForUuid (copy->getUuid()), copy->getCurrentSlot());
}

// The same collision across processes, where the registry in shared memory is what tells the
// receiver that the uuid is in use.
TEST (ReceiverProcessor, ADuplicatedTrackInAnotherProcessGetsAUuidOfItsOwn)
{
    const juce::String shared = "00112233445566778899aabbccddeeff";
    const auto ready = home().getChildFile ("ready");

    ForkedProcess other (
        [&]
        {
            OrvantisReceiverProcessor twin ("Orvantis Receiver");
            const auto state = makeState ("Arp", shared);
            twin.setStateInformation (state.getData(), (int) state.getSize());
            // Created after the restore, so the test goes on only once the twin owns the uuid. The
            // long sleep then keeps its owner alive during the checks.
            ready.create();
            juce::Thread::sleep (20000);
            return 0;
        });

    ASSERT_TRUE (pollUntil ([&] { return ready.exists(); }));

    auto receiver = makeReceiver();
    const auto state = makeState ("Arp", shared);
    receiver->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NE (receiver->getUuid(), shared);
    SharedReceiverRegistry main;
    // Two entries, not three: restoring left no extra slot behind from the uuid the receiver was
    // built with.
    EXPECT_EQ (main.getReceivers().size(), 2);
}

TEST (ReceiverProcessor, RenamingWritesTheNameIntoTheSlot)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    const auto version = main.getData()->header.version.load();

    receiver->setDisplayName ("Chords");
    EXPECT_EQ (receiver->getDisplayName(), "Chords");
    EXPECT_EQ (slotName (main, 0), "Chords");
    // One rename raises the version exactly once; readers can use it to notice a change.
    EXPECT_EQ (main.getData()->header.version.load(), version + 1);
    EXPECT_EQ (main.getReceivers()[0].name, "Chords");
    EXPECT_TRUE (logContains ("[OrvantisReceiver] setDisplayName -> slot=0, name=\"Chords\", uuid=" + receiver->getUuid()));

    // A name of spaces counts as none, so the generic name of the current slot comes back.
    receiver->setDisplayName ("   ");
    EXPECT_EQ (receiver->getDisplayName(), "Receiver 1");
    EXPECT_EQ (slotName (main, 0), "Receiver 1");
}

// The chosen name is the same text as the generic name of slot 0. After the move to slot 1 a
// generic name would read "Receiver 2", so keeping "Receiver 1" proves that the receiver remembers
// who gave the name and does not judge by the text.
TEST (ReceiverProcessor, ANameOfTheUsersFollowsItToAnotherSlot)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    receiver->setDisplayName ("Receiver 1"); // given by slot 0, kept like the user's own
    const auto uuid = receiver->getUuid();

    {
        const orvantis::platform::RegistryLock::ScopedHold hold (main.getRegistryLock());
        // Both calls run under one hold of the lock, so the registry thread cannot take slot 0
        // back before "Other" fills it.
        main.unregisterReceiver (0, uuid);
        main.registerReceiver ("Other", juce::String::toHexString (5).paddedLeft ('0', 32), false);
    }
    runBlock (*receiver);

    EXPECT_TRUE (pollUntil ([&] { return main.getSlotForUuid (uuid) == 1; }));
    EXPECT_EQ (receiver->getDisplayName(), "Receiver 1");
    EXPECT_EQ (slotName (main, 1), "Receiver 1");
}

// A host may release and prepare a plugin many times while the track exists, so the registration
// follows the object's lifetime and not that of the audio resources.
TEST (ReceiverProcessor, ReleasingAudioResourcesKeepsTheSlot)
{
    auto receiver = makeReceiver();
    receiver->prepareToPlay (48000.0, 256);
    receiver->releaseResources();

    EXPECT_EQ (receiver->getCurrentSlot(), 0);
    EXPECT_TRUE (receiver->isConnected());
    EXPECT_TRUE (logContains ("[OrvantisReceiver] releaseResources -> keeping registration, slot=0, name=\"Receiver 1\""));
}

// The uuid is copied first because the receiver is gone when the checks run. Both the slot and its
// pid file must be given up.
TEST (ReceiverProcessor, DestructionGivesTheSlotBack)
{
    auto receiver = makeReceiver();
    const auto uuid = receiver->getUuid();
    receiver.reset();

    SharedReceiverRegistry main;
    EXPECT_EQ (main.getSlotForUuid (uuid), -1);
    EXPECT_FALSE (SharedReceiverRegistry::getPidFilePath (0).exists());
    EXPECT_TRUE (logContains ("[OrvantisReceiver] dtor begin -> slot=0, name=\"Receiver 1\", uuid=" + uuid));
    EXPECT_TRUE (logContains ("[OrvantisReceiver] dtor unregister -> slot=0"));
}

// Four files keep the two processes in step: "go" lets the child take the lock after the receiver
// has registered, "locked" confirms it, "release" ends the hold and "unlocked" records that it
// ended.
TEST (ReceiverProcessor, DestructionEndsInTimeWhileAnotherProcessHoldsTheRegistryLock)
{
    const auto go = home().getChildFile ("go");
    const auto locked = home().getChildFile ("locked");
    const auto release = home().getChildFile ("release");
    const auto unlocked = home().getChildFile ("unlocked");

    // The other process holds the lock until the test is done: destruction must not wait for it.
    ForkedProcess holder (
        [&]
        {
            SharedReceiverRegistry registry;
            // Waits until the receiver has its slot, since registering needs the same lock.
            pollUntil ([&] { return go.exists(); });
            if (! registry.getRegistryLock().enter())
                return 3;
            locked.create();
            pollUntil ([&] { return release.exists(); });
            registry.getRegistryLock().exit();
            unlocked.create();
            return 0;
        });

    auto receiver = makeReceiver();
    ASSERT_EQ (receiver->getCurrentSlot(), 0);
    go.create();
    ASSERT_TRUE (pollUntil ([&] { return locked.exists(); }));
    // Once a heartbeat has given up on the lock, the thread spends its time between sleeping
    // and waiting for the lock again: destruction must wake it from either and join it.
    ASSERT_TRUE (pollUntil ([] { return logContains ("[SharedRegistry] HEARTBEAT skipped: could not acquire registry lock for slot=0"); }));

    // Must return although the lock is out of reach. The slot then cannot be unregistered, which
    // the log reports as a failure below.
    receiver.reset();
    // Checked before "release" is created, so the file can exist here only if the child let go
    // early, and then the test would have proved nothing.
    EXPECT_FALSE (unlocked.exists()) << "destruction waited for the lock";
    EXPECT_TRUE (logContains ("[SharedRegistry] UNREGISTER failed: could not acquire registry lock for slot=0"));
    release.create();
    EXPECT_EQ (holder.waitForExit(), 0);
}

// Each refused layout differs from the accepted one in a single point, an added input or a mono
// output, so a failure names its cause.
TEST (ReceiverProcessor, BothBuildsHaveNoInputAndAcceptOnlyAStereoOutput)
{
    for (const auto* name : { "Orvantis Receiver Instrument", "Orvantis Receiver" })
    {
        OrvantisReceiverProcessor receiver (name);
        EXPECT_EQ (receiver.getName(), name);

        auto layout = receiver.getBusesLayout();
        EXPECT_EQ (layout.inputBuses.size(), 0) << name;
        ASSERT_EQ (layout.outputBuses.size(), 1) << name;
        EXPECT_EQ (layout.getMainOutputChannelSet(), juce::AudioChannelSet::stereo()) << name;
        EXPECT_TRUE (receiver.checkBusesLayoutSupported (layout)) << name;

        auto withInput = layout;
        withInput.inputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (receiver.checkBusesLayoutSupported (withInput)) << name;

        auto mono = layout;
        mono.outputBuses.set (0, juce::AudioChannelSet::mono());
        EXPECT_FALSE (receiver.checkBusesLayoutSupported (mono)) << name;
    }
}

// One thread plays blocks without pause while another renames the receiver and restores a new uuid
// 200 times. Each uuid is unused and valid, so each is adopted and the registration changes under
// the running audio thread.
TEST (ReceiverProcessor, NameAndUuidChangeSafelyWhileTheAudioThreadPlays)
{
    auto receiver = makeReceiver();
    SharedReceiverRegistry main;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> audio (2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            while (! stop)
            {
                midi.clear();
                receiver->processBlock (audio, midi);
                ++blocks;
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        receiver->setDisplayName ("Name " + juce::String (i));
        const auto state = makeState ("Restored " + juce::String (i), juce::String::toHexString (1000 + i).paddedLeft ('0', 32));
        receiver->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (receiver->getUuid().containsOnly ("0123456789abcdef"));
    }

    stop = true;
    // Joined before the final checks and before the receiver is destroyed, because the thread uses
    // both through references.
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // The last round has i = 199, so the uuid is 1199 in hex (4af) padded to 32 digits.
    EXPECT_EQ (receiver->getUuid(), juce::String::toHexString (1199).paddedLeft ('0', 32));
    EXPECT_EQ (main.getSlotForUuid (receiver->getUuid()), receiver->getCurrentSlot());
}
