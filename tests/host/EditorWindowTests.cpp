/*
 * Loads each plug-in bundle in turn, puts its editor into a desktop window and checks that it has
 * a usable size and really shows. Each pass takes everything down again before the next bundle
 * loads.
 */
#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

namespace
{
bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace

// Opens each bundle's window on the screen, as a DAW does when the user opens the plug-in.
TEST (EditorWindow, EveryBundleOpensItsWindowOnScreen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    for (auto bundle : { masterBundle(), receiverInstrumentBundle(), receiverFxBundle() })
    {
        auto plugin = loadBundle (bundle);
        ASSERT_NE (plugin, nullptr) << bundle.getFullPathName();
        ASSERT_TRUE (plugin->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        tolerateXErrors();
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 100);
        EXPECT_GT (editor->getHeight(), 100);

        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        // Non-owned, so the window never deletes the editor; the unique_ptr does.
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        tolerateXErrors();
        runMessageLoopUntil ([&] { return window.isShowing(); }, 2000);
        EXPECT_TRUE (window.isShowing());
        // A condition that is never true makes this a plain 200 ms run of the message loop.
        runMessageLoopUntil ([] { return false; }, 200);

        // The order matters: the window lets go of the editor before it is deleted, and the editor
        // goes before the processor it belongs to.
        window.clearContentComponent();
        editor.reset();
        plugin.reset();
    }
}
