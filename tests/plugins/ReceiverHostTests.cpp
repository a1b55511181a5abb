/*
 * Loads the built receiver bundles as a host does and checks what they do to the receiver slots
 * they share with the main side. A loaded plug-in claims a slot. The test then opens its own
 * SharedReceiverRegistry on the same slots, to read names and uuids or to send MIDI that the
 * plug-in puts out on its next playBlock. The registry is opened after a receiver has been loaded
 * or its host killed, because its entries are indexed straight away. Work that finishes later,
 * such as heartbeats, slot repairs and sweeps, is waited for with pollUntil, or with a running
 * message loop where timers or window events drive it.
 */
#include "EditorClicks.h"
#include "PluginHost.h"
#include "WindowManager.h"
#include "helpers/EventDeadline.h"
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/ProcessIds.h"
#include "receiver/registry/SharedReceiverRegistry.h"
#include "receiver/registry/SlotText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace orvantis::test;

namespace
{
const NamedBundle receiverBundles[] = {
    { "Instrument", receiverInstrumentBundle },
    { "Effect", receiverFxBundle },
};

// Runs each TEST_P once per entry of receiverBundles, so the instrument and the effect must behave
// alike. Tests that need both bundles at once use plain TEST instead.
class ReceiverInHost : public ::testing::TestWithParam<NamedBundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load() { return loadBundle (GetParam().bundle()); }
};

// Turns each event into "position:bytes in hex", so a failed comparison prints readable MIDI and
// timing counts as well as content. A note-on for channel 5, note 64, velocity 99 at sample 3
// becomes "3:94 40 63".
juce::StringArray describe (const juce::MidiBuffer& midi)
{
    juce::StringArray events;
    for (const auto m : midi)
        events.add (juce::String (m.samplePosition) + ":" + juce::String::toHexString (m.data, m.numBytes));
    return events;
}
} // namespace

TEST_P (ReceiverInHost, RegistersOnLoadBeatsAndGivesTheSlotBackOnUnload)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    SharedReceiverRegistry main;
    auto receivers = main.getReceivers();
    ASSERT_EQ (receivers.size(), 1);
    EXPECT_EQ (receivers[0].slot, 0);
    EXPECT_EQ (receivers[0].name, "Receiver 1");
    EXPECT_EQ (receivers[0].uuid.length(), 32);

    auto& slot = main.getData()->slots[0];
    // The first value is kept and a larger one awaited, so a heartbeat stamped once at
    // registration is not enough to pass.
    const auto firstBeat = slot.heartbeatMs.load();
    EXPECT_TRUE (pollUntil ([&] { return slot.heartbeatMs.load() > firstBeat; })) << "no heartbeat";
    EXPECT_TRUE (SharedReceiverRegistry::getPidFilePath (0).existsAsFile());

    plugin.reset();
    // Checked without a wait: the slot and its pid file must be gone by the time the plug-in's
    // destructor returns.
    EXPECT_TRUE (main.getReceivers().isEmpty());
    EXPECT_FALSE (SharedReceiverRegistry::getPidFilePath (0).exists());
}

// A producer's real click on the name field of the receiver's framed window, under a
// click-to-focus window manager, then the name typed and Return.
TEST_P (ReceiverInHost, ANameTypedAfterARealClickOnTheNameFieldBecomesItsName)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    WindowManager windowManager;
    if (! windowManager.isRunning())
        GTEST_SKIP() << "needs openbox to manage the X screen (scripts/install-dependencies.sh installs it)";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    playBlock (*plugin);

    HostWindow shown (*plugin, HostWindow::Wait::briefly);
    ASSERT_NE (shown.editor, nullptr);
    const auto handle = shown.window->getWindowHandle();
    // Clicks are relative to the framed window, so the editor's offset inside it is added to the
    // field's place in the editor. An editor at (110, 130) in a window at (100, 100) gives (10,
    // 30) + (140, 70) = (150, 100).
    const auto nameField = shown.editor->getScreenPosition() - shown.window->getScreenPosition() + juce::Point<int> (140, 70);

    pressAt (handle, nameField);
    typeOnKeyboard (handle, "walking bass", true);

    SharedReceiverRegistry main;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return main.getReceivers().size() == 1 && main.getReceivers()[0].name == "walking bass"; }))
        << "the receiver is called " << main.getReceivers()[0].name;
    EXPECT_FALSE (keyboardFocusIsOnWindowAt (handle, nameField)) << "the host has the keyboard again after Return";
}

TEST_P (ReceiverInHost, PlaysWhatTheMainSideWroteInItsNextBlock)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    SharedReceiverRegistry main;
    const auto slot = main.getSlotForUuid (main.getReceivers()[0].uuid);
    ASSERT_EQ (slot, 0);
    playBlock (*plugin);

    juce::MidiBuffer written;
    // The three positions differ and lie inside the 512-sample block, so the comparison below also
    // catches events that were moved to the block's start.
    written.addEvent (juce::MidiMessage::noteOn (5, 64, (juce::uint8) 99), 3);
    written.addEvent (juce::MidiMessage::controllerEvent (5, 11, 70), 200);
    written.addEvent (juce::MidiMessage::noteOff (5, 64), 480);
    main.sendMidi (slot, written, 12);

    EXPECT_EQ (describe (playBlock (*plugin)), describe (written));
    // The events are handed out once; a second block must not repeat them.
    EXPECT_TRUE (playBlock (*plugin).isEmpty());

    main.requestAllNotesOff (slot);
    const auto silence = describe (playBlock (*plugin));
    // 48 matches three controllers on each of the 16 MIDI channels. Entries 0 and 2 are both on
    // channel 1: controller 123 (0x7b), all notes off, and controller 64 (0x40), the sustain
    // pedal, set to 0.
    ASSERT_EQ (silence.size(), 48); // the note ended already: controllers only
    EXPECT_EQ (silence[0], "0:b0 7b 00");
    EXPECT_EQ (silence[2], "0:b0 40 00");
}

TEST_P (ReceiverInHost, WinsBackASlotTheMainSideFreed)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    SharedReceiverRegistry main;
    const auto uuid = main.getReceivers()[0].uuid;

    {
        // Held over the freeing, the check and the block, so a repair that needs this lock cannot
        // refill the slot before isEmpty is checked. The scope must end before the wait below, or
        // that repair would never get its turn.
        const orvantis::platform::RegistryLock::ScopedHold hold (main.getRegistryLock());
        // A heartbeat of 0 lets the cleanup remove the slot although its process is still alive.
        main.getData()->slots[0].heartbeatMs = 0;
        main.cleanupDeadReceivers();
        ASSERT_TRUE (main.getReceivers().isEmpty());
        playBlock (*plugin); // the audio thread notices and asks for a repair
    }

    EXPECT_TRUE (pollUntil ([&] { return main.getSlotForUuid (uuid) == 0; }));
}

TEST_P (ReceiverInHost, SavesAndRestoresItsNameAndUuid)
{
    const juce::String uuid = "00112233445566778899aabbccddeeff";
    juce::MemoryBlock raw;
    // The sizes include the closing zero bytes: 4 + 1 for the name and 32 + 1 for the uuid, 38
    // bytes together.
    raw.append ("Bass", 5);
    raw.append (uuid.toRawUTF8(), 33);

    juce::MemoryBlock saved;
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        // The hosted instance expects the host's XML wrapping, not the plug-in's bare bytes. What
        // getStateInformation returns is already wrapped and goes back in as it is.
        const auto state = wrapInHostState (raw);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        plugin->getStateInformation (saved);

        SharedReceiverRegistry main;
        ASSERT_EQ (main.getReceivers().size(), 1);
        EXPECT_EQ (main.getReceivers()[0].uuid, uuid);
        EXPECT_EQ (main.getReceivers()[0].name, "Bass");
    }

    // The plug-in's own part of the host's state: the name and the uuid, each with its zero byte.
    const auto own = pluginStateOf (saved);
    // Only the first 38 bytes are compared, so the plug-in may save more after the uuid.
    ASSERT_GE (own.getSize(), raw.getSize());
    EXPECT_EQ (juce::MemoryBlock (own.getData(), raw.getSize()), raw);

    // A fresh instance, as after reopening the project in the host.
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    SharedReceiverRegistry main;
    // The new instance starts with another uuid, so the match after restoring can only come from
    // the saved state.
    EXPECT_NE (main.getReceivers()[0].uuid, uuid);

    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_EQ (main.getReceivers().size(), 1);
    EXPECT_EQ (main.getReceivers()[0].uuid, uuid);
    EXPECT_EQ (main.getReceivers()[0].name, "Bass");
}

// A receiver added beside another one while the host runs shows, registers, logs and saves one
// name, and comes back under it after reopening, whichever slot is free for it then.
TEST_P (ReceiverInHost, AReceiverComesBackUnderTheNameItShowed)
{
    juce::MemoryBlock saved;
    juce::String shown;
    {
        auto first = load();
        auto added = load();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (added, nullptr);

        SharedReceiverRegistry main;
        ASSERT_EQ (main.getReceivers().size(), 2);
        const auto entry = main.getReceivers()[1];
        // Slots count from 0 and names from 1: slot 1 shows as "Receiver 2".
        shown = "Receiver " + juce::String (entry.slot + 1);
        EXPECT_EQ (entry.name, shown) << "the slot names the receiver otherwise than it names itself";
        EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER slot=" + juce::String (entry.slot) + ", name=\"" + shown + "\""));
        EXPECT_TRUE (logContains ("[OrvantisReceiver] ctor register -> slot=" + juce::String (entry.slot) + ", name=\"" + shown + "\""));
        // The quote right after the word limits this to the unnumbered name; "Receiver 2" does not
        // match.
        EXPECT_FALSE (logContains ("name=\"Receiver\""));

        added->getStateInformation (saved);
    }

    // Reopened: three other tracks come back first and take the lower slots.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> others;
    for (int i = 0; i < 3; ++i)
        others.push_back (load());
    // Lands in slot 3, whose own default would be "Receiver 4", so the earlier name can only come
    // from the saved state.
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());

    SharedReceiverRegistry main;
    const auto receivers = main.getReceivers();
    ASSERT_EQ (receivers.size(), 4);
    const auto& back = receivers.getLast();
    EXPECT_EQ (back.slot, 3);
    EXPECT_EQ (back.name, shown);
    EXPECT_TRUE (logContains ("[OrvantisReceiver] setStateInformation -> slot=" + juce::String (back.slot) + ", name=\"" + shown + "\""));
    const auto own = pluginStateOf (saved);
    // The name comes first in the state, and fromUTF8 stops at its zero byte, before the uuid.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (own.getData())), shown);
}

// The label becomes part of the test's name, so labels must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P (Bundles, ReceiverInHost, ::testing::ValuesIn (receiverBundles),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (ReceiversInOneHost, BothBundlesShareTheFiveSlotsAndASixthWaits)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < 6; ++i)
    {
        // Even turns load the instrument and odd ones the effect, three of each. The sixth must
        // load too, even though it finds no slot.
        plugins.push_back (loadBundle (i % 2 == 0 ? receiverInstrumentBundle() : receiverFxBundle()));
        ASSERT_NE (plugins.back(), nullptr);
    }

    SharedReceiverRegistry main;
    EXPECT_EQ (main.getReceivers().size(), 5);
    EXPECT_TRUE (logContains ("[SharedRegistry] REGISTER failed: no free slots (count=5"));

    plugins[1].reset();
    // Unloading leaves four receivers, so a count of five means the waiting one has moved in. It
    // takes slot 1 and that slot's name.
    EXPECT_TRUE (pollUntil ([&] { return main.getReceivers().size() == 5; }));
    EXPECT_EQ (main.getReceivers()[1].slot, 1);
    EXPECT_EQ (main.getReceivers()[1].name, "Receiver 2");
}

TEST (ReceiversInOneHost, TheEffectPassesItsAudioThroughAndSendsWhatTheInstrumentSends)
{
    auto instrument = loadBundle (receiverInstrumentBundle());
    auto effect = loadBundle (receiverFxBundle());
    ASSERT_NE (instrument, nullptr);
    ASSERT_NE (effect, nullptr);
    ASSERT_EQ (effect->getTotalNumInputChannels(), 2);

    SharedReceiverRegistry main;
    ASSERT_EQ (main.getReceivers().size(), 2);
    playBlock (*instrument);
    playBlock (*effect);

    juce::MidiBuffer written;
    written.addEvent (juce::MidiMessage::noteOn (2, 48, (juce::uint8) 90), 0);
    written.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 100);
    written.addEvent (juce::MidiMessage::noteOff (2, 48), 511);
    for (const auto& receiver : main.getReceivers())
        main.sendMidi (receiver.slot, written, 12);

    juce::AudioBuffer<float> audio (2, 512);
    // Samples run from about -0.85 to 0.85. The divisors 300 and 301 make the channels differ, so
    // swapped channels would show.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            audio.setSample (channel, i, (float) (i - 256) / (float) (300 + channel));
    const auto input = audio;

    juce::MidiBuffer effectMidi;
    // Called directly because playBlock uses a cleared buffer of its own and returns only the
    // MIDI.
    effect->processBlock (audio, effectMidi);

    EXPECT_EQ (describe (effectMidi), describe (playBlock (*instrument)));
    EXPECT_EQ (describe (effectMidi), describe (written));
    // Compared byte for byte: even a tiny gain or rounding change fails.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (audio.getReadPointer (channel), input.getReadPointer (channel), sizeof (float) * 512), 0) << channel;
}

TEST (ReceiversInOneHost, AReceiverInAKilledHostIsFreedByTheCleanup)
{
    // The helper waits only for this file to exist, so it must not be there beforehand.
    const auto ready = home().getChildFile ("ready");

    const auto deadHost = receiverHostKilledOnceRegistered (ready);
    ASSERT_NE (deadHost, -1) << "the receiver host never registered";

    SharedReceiverRegistry main;
    ASSERT_EQ (main.getReceivers().size(), 1); // a ghost until the sweep
    main.cleanupDeadReceivers();
    EXPECT_TRUE (main.getReceivers().isEmpty());
    EXPECT_TRUE (
        logContains ("[SharedRegistry] CLEANUP removed ghost slot=0, reason=pid-dead-or-invalid(" + juce::String (deadHost) + ")"));
}

namespace
{
/** Runs the host's message loop (which also drives the loaded bundles' timers) until `done`, or
    the EventDeadline passes. */
bool dispatchUntil (const std::function<bool()>& done)
{
    const EventDeadline deadline;
    while (! done() && ! deadline.hasPassed())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Asks once more, so a condition met during the last pass still counts after the deadline.
    // `done` must therefore bear being called again after it was true.
    return done();
}

// Reads the process id from the slot's pid file; a missing or empty file gives 0.
long long slotOwnerProcess (int slot)
{
    return SharedReceiverRegistry::getPidFilePath ((unsigned int) slot).loadFileAsString().trim().getLargeIntValue();
}
} // namespace

TEST (ReceiversInOneHost, AMasterThatNeverBuiltItsWindowStillFreesAKilledHostsSlot)
{
    auto master = loadBundle (masterBundle());
    ASSERT_NE (master, nullptr);
    ASSERT_EQ (master->getActiveEditor(), nullptr);

    const auto deadHost = receiverHostKilledOnceRegistered (home().getChildFile ("ready"));
    ASSERT_NE (deadHost, -1) << "the receiver host never registered";

    SharedReceiverRegistry main;
    ASSERT_EQ (main.getReceivers().size(), 1);
    // Nothing here calls cleanupDeadReceivers, so the sweep is left to the loaded master, whose
    // timers need this message loop.
    EXPECT_TRUE (dispatchUntil ([&] { return main.getReceivers().isEmpty(); })) << "the ghost slot stayed claimed";
    // The bundle's log writer may lag behind the sweep itself.
    const auto line = "[SharedRegistry] CLEANUP removed ghost slot=0, reason=pid-dead-or-invalid(" + juce::String (deadHost) + ")";
    EXPECT_TRUE (dispatchUntil ([&] { return logContains (line); }));
}

TEST (ReceiversInOneHost, AReceiverThatFindsNoFreeSlotSweepsTheGhostsAndTakesOne)
{
    const auto deadHost = receiverHostKilledOnceRegistered (home().getChildFile ("ready"));
    ASSERT_NE (deadHost, -1) << "the receiver host never registered";

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> live;
    for (int i = 0; i < 4; ++i)
    {
        live.push_back (loadBundle (receiverInstrumentBundle()));
        ASSERT_NE (live.back(), nullptr);
    }

    SharedReceiverRegistry main;
    ASSERT_EQ (main.getReceivers().size(), 5); // four live ones and the ghost in slot 0

    auto latecomer = loadBundle (receiverFxBundle());
    ASSERT_NE (latecomer, nullptr);
    // The ghost's slot counts as claimed too, so the claim alone proves nothing; the pid file must
    // also name this process instead of the killed host.
    EXPECT_TRUE (pollUntil ([&] { return main.isSlotClaimed (0) && slotOwnerProcess (0) == orvantis::platform::ProcessIds::getOwnId(); }))
        << "the latecomer never got the ghost's slot";
    // Still five: the latecomer replaced the ghost and pushed out none of the four live receivers.
    EXPECT_EQ (main.getReceivers().size(), 5);
    EXPECT_TRUE (pollUntil ([] { return logContains ("[SharedRegistry] CLEANUP removed ghost slot=0"); }));
}
