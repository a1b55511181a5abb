/*
 * Kills a receiver's host process so that its slot stays behind in the shared registry, then
 * checks that the master's processor alone leaves the slot there and that it goes once the
 * master's window is open.
 */
#include "PluginHost.h"
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

using namespace orvantis::test;

TEST (GenerationsPanelInHost, AReceiverOfAKilledHostLosesItsSlotOnceTheMastersWindowIsOpen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    const auto ready = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ready");

    const auto deadHost = receiverHostKilledOnceRegistered (ready);
    ASSERT_NE (deadHost, -1) << "the receiver host never registered";

    // Counts slots apart from the master plug-in; the count of 1 also shows that looking does not
    // remove the ghost.
    SharedReceiverRegistry observer;
    ASSERT_EQ (observer.getReceivers().size(), 1) << "a ghost: its host died without giving the slot back";

    auto master = loadBundle (masterBundle());
    ASSERT_NE (master, nullptr);
    playBlock (*master);
    EXPECT_EQ (observer.getReceivers().size(), 1) << "the processor alone leaves the slot as it is";

    tolerateXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> editor (master->createEditorIfNeeded());
    tolerateXErrors();
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
    window->setContentNonOwned (editor.get(), true);
    window->setVisible (true);
    tolerateXErrors();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return observer.getReceivers().isEmpty(); }));
    // An empty list alone would not say why the slot went, so the log must name slot 0 and the
    // killed process's id.
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP removed ghost slot=0, reason=pid-dead-or-invalid("
                              + juce::String (deadHost) + ")"));

    // The window does not own the editor, so it lets go of it first; queued window events are then
    // handled while the editor still exists, and the editor goes before `master`.
    window->clearContentComponent();
    drainWindowEvents (window->getWindowHandle());
    window.reset();
    editor.reset();
    runPendingMessages();
}
