/*
 * Exercises how a SharedReceiverRegistry opens its backing file. A test first puts the disk into
 * some state, then constructs the registry, because the constructor itself creates or checks the
 * file and maps it. The results are read back from the mapped data, from the raw bytes on disk and
 * from the log lines written on the way. When initialization fails, the object stays usable but
 * unmapped, and the later tests pin down what its methods then return. The last tests cover two
 * objects in one process: they see the same data, and one of them can fail on a lock held by the
 * other and recover by an explicit retry.
 */
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Spells the path out instead of asking the registry for it, so that the first test can compare
// the two.
juce::File registryFile() { return home().getChildFile (".cache/Orvantis/receivers.dat"); }

// A block of zero bytes also counts as all zero, so callers check the file size separately before
// they rely on the answer.
bool isAllZero (const juce::MemoryBlock& block)
{
    for (size_t i = 0; i < block.getSize(); ++i)
        if (block[i] != 0)
            return false;
    return true;
}

// The result of the load is not reported: a file that cannot be read gives an empty block, which
// isAllZero accepts.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (RegistryFile, LivesInTheUsersCacheFolder)
{
    EXPECT_EQ (SharedReceiverRegistry::getRegistryFile(), registryFile());
    // The pid files sit beside the registry file, one for a slot, with the slot number in the
    // name.
    EXPECT_EQ (SharedReceiverRegistry::getPidFilePath (0), registryFile().getSiblingFile ("slot_0.pid"));
    EXPECT_EQ (SharedReceiverRegistry::getPidFilePath (4).getFileName(), "slot_4.pid");
}

TEST (RegistryFile, FirstInstanceCreatesAnEmptyRegistry)
{
    SharedReceiverRegistry registry;

    ASSERT_TRUE (registry.isMapped());
    EXPECT_EQ (registryFile().getSize(), 21048);
    EXPECT_TRUE (isAllZero (fileBytes (registryFile())));
    EXPECT_TRUE (registry.getReceivers().isEmpty());
    // Version and count need no separate setup: they are part of the zeroed file, so a fresh
    // registry starts at 0 for both.
    EXPECT_EQ (registry.getData()->header.version.load(), 0);
    EXPECT_EQ (registry.getData()->header.count.load(), 0);

    EXPECT_TRUE (logContains ("[SharedRegistry] INIT begin -> file=\"" + registryFile().getFullPathName() + "\""));
    // The expected text stops inside the pid file list, so just the entry of slot 0 is compared
    // here.
    EXPECT_TRUE (logContains ("[SharedRegistry] INIT mapped successfully -> registryFile=\"" + registryFile().getFullPathName()
                              + "\", exists=yes, size=21048, mapped=yes, version=0, count=0, activeSlots=[none], pidFiles=[#0=missing"));
}

TEST (RegistryFile, UsesAFileOfTheRightSizeWhateverItHolds)
{
    registryFile().getParentDirectory().createDirectory();
    // The block starts zeroed and has exactly the expected size. One byte is then changed at
    // offset 48, which is the first name byte of slot 0. Finding 'Q' there afterwards shows that
    // the content was kept and not reset.
    juce::MemoryBlock content (21048, true);
    content[8 + 40] = 'Q'; // a name byte of slot 0
    registryFile().replaceWithData (content.getData(), content.getSize());

    SharedReceiverRegistry registry;
    ASSERT_TRUE (registry.isMapped());
    EXPECT_EQ (registry.getData()->slots[0].name[0].load(), 'Q');
}

// One way to spoil the registry file before it is opened. The label becomes the suffix of the test
// name, so it must be unique and made of letters and digits. The damage is a plain function
// pointer, so the lambdas given for it cannot capture anything.
struct DamagedFileCase
{
    const char* label;
    void (*damage)();
};

class DamagedRegistryFile : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P (DamagedRegistryFile, IsReplacedByAnEmptyRegistry)
{
    // The folder has to exist first, because the damage functions write straight to the registry
    // path.
    registryFile().getParentDirectory().createDirectory();
    GetParam().damage();

    SharedReceiverRegistry registry;

    ASSERT_TRUE (registry.isMapped());
    EXPECT_TRUE (registryFile().existsAsFile());
    EXPECT_EQ (registryFile().getSize(), 21048);
    // The size alone would not show that old content is gone; the damaged files are filled with
    // non-zero bytes, so a leftover would be found here.
    EXPECT_TRUE (isAllZero (fileBytes (registryFile())));
}

void writeBytes (size_t size, juce::uint8 value)
{
    juce::MemoryBlock block (size);
    if (size > 0) // JUCE passes a null pointer to memset for an empty block
        block.fillWith (value);
    registryFile().replaceWithData (block.getData(), block.getSize());
}

// The sizes 21047 and 21049 lie one byte to either side of the accepted 21048, so a check that is
// off by one fails here. In the last case a folder without content stands at the file's path and
// must give way to a file.
INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedRegistryFile,
    ::testing::Values (DamagedFileCase { "Truncated", [] { writeBytes (21047, 0xff); } },
                       DamagedFileCase { "Oversized", [] { writeBytes (21049, 0xff); } },
                       DamagedFileCase { "Empty", [] { writeBytes (0, 0); } },
                       DamagedFileCase { "Garbage", [] { registryFile().replaceWithText ("not a registry at all"); } },
                       DamagedFileCase { "EmptyFolder", [] { registryFile().createDirectory(); } }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (RegistryFile, AFolderThatHoldsFilesLeavesTheRegistryUnmapped)
{
    // Creating the file also creates its missing parent folders, so the registry path itself
    // becomes a folder with content. Unlike the empty folder above, it must not be removed, since
    // that would delete somebody's file.
    registryFile().getChildFile ("keep.txt").create();

    SharedReceiverRegistry registry;

    EXPECT_FALSE (registry.isMapped());
    EXPECT_TRUE (registryFile().getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (logContains ("[SharedRegistry] INIT failed: could not initialize registry file"));
    EXPECT_EQ (registry.buildActiveSlotsSummary(), "data=null");
    // The path does exist, but as a folder, and the snapshot reports that as no file and size 0.
    EXPECT_TRUE (registry.getDebugSnapshot().contains ("exists=no, size=0, mapped=no, version=n/a, count=n/a, activeSlots=[data=null]"));

    // Every operation is a harmless no-op.
    EXPECT_EQ (registry.registerReceiver ("Bass", {}, false), -1);
    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER failed: shared data is null"));
    EXPECT_EQ (registry.getSlotForUuid ("abc"), -1);
    EXPECT_TRUE (registry.getReceivers().isEmpty());
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // These three calls return nothing, so the test passes if they come back without touching the
    // null data.
    registry.sendMidi (0, midi, 1);
    registry.requestAllNotesOff (0);
    registry.cleanupDeadReceivers();
    EXPECT_FALSE (registry.touchReceiverSlot (0, "abc"));
}

TEST (RegistryFile, ACacheFolderThatCannotBeMadeLeavesTheRegistryUnmapped)
{
    // The lock file lives in the registry's folder too, so the lock is the first to fail.
    home().getChildFile (".cache").deleteRecursively();
    // With a plain file in place of .cache, no folder can be created below it.
    home().getChildFile (".cache").replaceWithText ("a file where the folder should be");

    SharedReceiverRegistry registry;

    EXPECT_FALSE (registry.isMapped());
    EXPECT_TRUE (logContains ("[SharedRegistry] INIT failed: "));
    EXPECT_EQ (home().getChildFile (".cache").loadFileAsString(), "a file where the folder should be");
}

TEST (RegistryFile, TwoObjectsShareOneMappingOfTheFile)
{
    SharedReceiverRegistry first, second;
    ASSERT_TRUE (first.isMapped() && second.isMapped());

    // The registration goes through one object and the lookup through the other, so the slot is
    // found only if both work on the same data.
    const auto slot = first.registerReceiver ("Keys", "0123456789abcdef0123456789abcdef", false);
    ASSERT_EQ (slot, 0);
    EXPECT_EQ (second.getSlotForUuid ("0123456789abcdef0123456789abcdef"), 0);

    // Initialization is logged by both constructors, shared mapping or not, so two objects give
    // exactly two begin lines.
    int beginLines = 0;
    for (const auto& line : logMessages())
        if (line.startsWith ("[SharedRegistry] INIT begin"))
            ++beginLines;
    EXPECT_EQ (beginLines, 2);
}

TEST (RegistryFile, AnInitializationThatTimedOutOnTheLockIsRetried)
{
    SharedReceiverRegistry holder;
    // Held by this thread until the second registry has given up, which forces its constructor
    // into the timeout.
    ASSERT_TRUE (holder.getRegistryLock().enter());

    std::unique_ptr<SharedReceiverRegistry> waiting;
    std::thread other ([&] { waiting = std::make_unique<SharedReceiverRegistry>(); });
    // The join returns once the constructor has finished waiting, and it makes the pointer set by
    // the other thread visible here.
    other.join();

    ASSERT_FALSE (waiting->isMapped());
    EXPECT_TRUE (logContains ("[SharedRegistry] INIT failed: could not acquire registry lock"));

    // The lock must be released before the retry, or the retry would time out in the same way.
    holder.getRegistryLock().exit();
    std::thread retry ([&] { EXPECT_TRUE (waiting->retryInitializationAfterLockTimeout()); });
    retry.join();
    EXPECT_TRUE (waiting->isMapped());
}
