#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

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
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        tolerateXErrors();
        runMessageLoopUntil ([&] { return window.isShowing(); });
        EXPECT_TRUE (window.isShowing());
        drainWindowEvents (window.getWindowHandle());

        // The screen must show the plug-in's own drawing, not an empty host window; on a loaded
        // machine the bundle's first paint can come after the host's.
        const auto centre = editor->getScreenBounds().getCentre() - window.getScreenPosition();
        runMessageLoopUntil ([&]
        {
            const auto early = captureWindow (window.getWindowHandle());
            return early.isValid() && early.getPixelAt (centre.x, centre.y / 2).getARGB() != juce::Colours::black.getARGB();
        });
        const auto shot = captureWindow (window.getWindowHandle());
        ASSERT_TRUE (shot.isValid());
        EXPECT_NE (shot.getPixelAt (centre.x, centre.y / 2).getARGB(), juce::Colours::black.getARGB())
            << bundle.getFileName();

        if (juce::SystemStats::getEnvironmentVariable ("KEEP_TEST_HOME", {}) == "1")
        {
            juce::FileOutputStream out (home().getChildFile (bundle.getFileNameWithoutExtension() + ".png"));
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }

        window.clearContentComponent();
        // The embedding's queued configure callbacks point into the editor: let them run first.
        drainWindowEvents (window.getWindowHandle());
        editor.reset();
        plugin.reset();
    }
}
