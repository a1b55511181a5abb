/*
 * Checks which claimed slots the registry's cleanup frees and what it reports about them. Each
 * test fills a registry inside the test process, then changes the signs the sweep reads: the
 * heartbeat in the slot and the pid file beside it. After cleanupDeadReceivers() it compares the
 * slot, the header's count and version, and the log text. The parameterized suite varies the signs
 * of one slot; the single tests cover several slots, an empty table, leftover ring bytes and the
 * version counter's limit. Slot numbers and counts are written as literals, so every test relies
 * on starting from an empty table and registering in order.
 */
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/ProcessIds.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvantis::test;

namespace
{
// Pads the hex number with zeros on the left to 32 digits. Small numbers therefore share their
// first eight digits, which is why the expected summaries show 00000000 for slot 0 and for slot 1
// alike.
juce::String uuidNumber (int n)
{
    return juce::String::toHexString (n).paddedLeft ('0', 32);
}

juce::String ownId()
{
    return juce::String (orvantis::platform::ProcessIds::getOwnId());
}

struct GhostCase
{
    const char* label;
    juce::int64 heartbeatAgeMs; ///< -1: a heartbeat of 0
    const char* pidFileText;    ///< nullptr: no pid file; "self": this process; "ended": a reaped child
    const char* expectedReason; ///< nullptr: the slot is kept
};

// GoogleTest finds this by argument-dependent lookup and prints the label when a row fails,
// instead of the struct's raw bytes.
void PrintTo (const GhostCase& c, std::ostream* out) { *out << c.label; }

class DeadReceiverCleanup : public ::testing::TestWithParam<GhostCase> {};
} // namespace

TEST_P (DeadReceiverCleanup, JudgesEachClaimedSlotByItsSignsOfLife)
{
    const auto& c = GetParam();
    // Fetched for every row, but used just by the "ended" one: once as the pid file's text and
    // once in the expected reason.
    const auto endedId = juce::String (findEndedProcessId());

    SharedReceiverRegistry registry;
    // Must be slot 0, because the pid file path and the log texts below name that number.
    ASSERT_EQ (registry.registerReceiver ("Ghost", uuidNumber (1), false), 0);

    // A reference into the registry's own table, so the heartbeat written through it is the one
    // the sweep reads.
    auto& slot = registry.getData()->slots[0];
    const auto pidFile = SharedReceiverRegistry::getPidFilePath (0);

    // A null text and an empty one are different cases: null removes the file and expects
    // pid-file-missing, while "" leaves a file without text and expects pid-dead-or-invalid(0).
    if (c.pidFileText == nullptr)
        pidFile.deleteFile();
    else
        pidFile.replaceWithText (juce::String (c.pidFileText) == "self" ? ownId()
                                 : juce::String (c.pidFileText) == "ended" ? endedId
                                                                           : juce::String (c.pidFileText));

    const auto now = juce::Time::currentTimeMillis();
    // The -1 row needs a literal 0; subtracting -1 would give a heartbeat one millisecond in the
    // future. The 9950 row leaves the sweep 50 ms to run before the heartbeat is ten seconds old.
    slot.heartbeatMs = c.heartbeatAgeMs < 0 ? 0 : now - c.heartbeatAgeMs;

    registry.cleanupDeadReceivers();

    if (c.expectedReason == nullptr)
    {
        EXPECT_EQ (registry.getSlotForUuid (uuidNumber (1)), 0);
        EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP summary -> no changes, count=1, activeSlots=[#0:Ghost:00000000]"));
        return;
    }

    // The ended process's id is known only at run time, so the static table holds a placeholder
    // for it.
    auto reason = juce::String (c.expectedReason).replace ("<ended>", endedId);
    EXPECT_EQ (slot.active.load(), 0);
    EXPECT_FALSE (pidFile.exists());
    EXPECT_EQ (registry.getData()->header.count.load(), 0);

    // The clock moves between the test's "now" and the sweep's: allow a few milliseconds.
    if (reason.startsWith ("heartbeat-stale(") && c.heartbeatAgeMs > 0)
    {
        // Tries 200 exact texts in turn: for the 10001 row, 10001ms up to 10200ms. The row with a
        // heartbeat of 0 goes to the other branch, because its reason is the fixed text 0ms and
        // not an age counted from the epoch.
        bool found = false;
        for (juce::int64 extra = 0; extra < 200 && ! found; ++extra)
            found = logContains ("[SharedRegistry] CLEANUP removed ghost slot=0, reason=heartbeat-stale("
                                 + juce::String (c.heartbeatAgeMs + extra) + "ms)");
        EXPECT_TRUE (found);
    }
    else
    {
        EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP removed ghost slot=0, reason=" + reason)) << reason;
    }

    // A new table has version 0; registering raised it to 1 and this removal to 2.
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP summary -> count=0, version=2, activeSlots=[none]"));
}

// Each removed row breaks one sign and keeps the other good: the heartbeat rows hold this
// process's id, the pid rows a heartbeat 100 ms old. That way the logged reason can come from that
// sign alone. Text without a number reads as id 0, while -12 keeps its sign. The labels become
// part of the test names, so they must be plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    Signs, DeadReceiverCleanup,
    ::testing::Values (GhostCase { "Alive", 100, "self", nullptr },
                       GhostCase { "HeartbeatTenSecondsOldIsKept", 9950, "self", nullptr },
                       GhostCase { "HeartbeatZeroEvenWhenTheProcessLives", -1, "self", "heartbeat-stale(0ms)" },
                       GhostCase { "HeartbeatJustOverTenSeconds", 10001, "self", "heartbeat-stale(10001ms)" },
                       GhostCase { "HeartbeatAMinuteOld", 60000, "self", "heartbeat-stale(60000ms)" },
                       GhostCase { "PidFileMissing", 100, nullptr, "pid-file-missing" },
                       GhostCase { "PidOfAnEndedProcess", 100, "ended", "pid-dead-or-invalid(<ended>)" },
                       GhostCase { "PidOfLetters", 100, "abc", "pid-dead-or-invalid(0)" },
                       GhostCase { "NegativePid", 100, "-12", "pid-dead-or-invalid(-12)" },
                       GhostCase { "EmptyPidFile", 100, "", "pid-dead-or-invalid(0)" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (DeadReceiverCleanupPass, APidFileWithBlanksAroundALiveIdKeepsTheSlot)
{
    SharedReceiverRegistry registry;
    registry.registerReceiver ("Alive", uuidNumber (1), false);
    // The heartbeat is the one registration left, so the slot's fate hangs on whether the id is
    // still read correctly between blanks and a line break.
    SharedReceiverRegistry::getPidFilePath (0).replaceWithText ("  " + ownId() + " \n");

    registry.cleanupDeadReceivers();
    EXPECT_EQ (registry.getSlotForUuid (uuidNumber (1)), 0);
}

TEST (DeadReceiverCleanupPass, TwoGhostsRaiseTheVersionOnce)
{
    SharedReceiverRegistry registry;
    for (int i = 0; i < 3; ++i)
        registry.registerReceiver ("R" + juce::String (i), uuidNumber (i + 1), false);

    // Slot 0 loses its pid file and slot 2 its heartbeat, so one pass meets two ghosts with
    // different reasons and a live slot 1 between them.
    SharedReceiverRegistry::getPidFilePath (0).deleteFile();
    registry.getData()->slots[2].heartbeatMs = 0;
    const auto version = registry.getData()->header.version.load();

    registry.cleanupDeadReceivers();

    // The version goes up once per pass that removed something, not once per removed slot.
    EXPECT_EQ (registry.getData()->header.version.load(), version + 1);
    EXPECT_EQ (registry.getData()->header.count.load(), 1);
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP removed ghost slot=0, reason=pid-file-missing"));
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP removed ghost slot=2, reason=heartbeat-stale(0ms)"));
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP summary -> count=1, version=" + juce::String (version + 1)
                              + ", activeSlots=[#1:R1:00000000]"));
}

TEST (DeadReceiverCleanupPass, AnEmptyTableChangesNothing)
{
    SharedReceiverRegistry registry;
    registry.cleanupDeadReceivers();

    // A sweep that frees nothing leaves the version alone, yet still logs its summary.
    EXPECT_EQ (registry.getData()->header.version.load(), 0);
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP summary -> no changes, count=0, activeSlots=[none]"));
}

TEST (DeadReceiverCleanupPass, LeavesTheRingBytesOfAFreedSlot)
{
    SharedReceiverRegistry registry;
    registry.registerReceiver ("Ghost", uuidNumber (1), false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    registry.sendMidi (0, midi, 1);
    registry.getData()->slots[0].heartbeatMs = 0;

    registry.cleanupDeadReceivers();

    // Offset 6 is the first message byte, after four bytes of position and two of size; 0x90 is a
    // note-on for channel 1. Freeing the slot sets the write position back to 0 but does not clear
    // the ring.
    EXPECT_EQ (registry.getData()->slots[0].midiRing[6], 0x90);
    EXPECT_EQ (registry.getData()->slots[0].writePos.load(), 0u);
}

// The change counter lives in shared memory that any process may have damaged: at its largest
// value a cleanup wraps it instead of overflowing, and reports the wrapped value.
TEST (DeadReceiverCleanupCounter, AChangeCounterAtItsLargestValueWrapsInsteadOfOverflowing)
{
    SharedReceiverRegistry registry;
    ASSERT_EQ (registry.registerReceiver ("Ghost", uuidNumber (1), false), 0);
    SharedReceiverRegistry::getPidFilePath (0).deleteFile();
    registry.getData()->slots[0].heartbeatMs = 0;
    // Set after registering, because registering raises the version too and would use up the step
    // this test is about.
    registry.getData()->header.version = std::numeric_limits<std::int32_t>::max();

    registry.cleanupDeadReceivers();

    EXPECT_EQ (registry.getData()->slots[0].active.load(), 0);
    // One removal adds one: 2147483647 becomes -2147483648.
    EXPECT_EQ (registry.getData()->header.version.load(), std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE (logContains ("version=" + juce::String (std::numeric_limits<std::int32_t>::min())));
}
