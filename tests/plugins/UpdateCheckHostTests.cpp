// The master bundle's start-up update check as a host that builds short-lived editors meets it,
// answered by a download server on 127.0.0.1.

#include "EditorClicks.h"
#include "LoopbackHttpServer.h"
#include "PluginHost.h"
#include "helpers/LogReader.h"
#include "helpers/ScopedVariable.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (UpdateCheckInHost, EditorsTheHostDropsAtOnceLeaveTheCheckToTheWindowThatStays)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    LoopbackHttpServer server;
    server.setReply ("/downloads/version.json", LoopbackHttpServer::json (R"({"version": "1.1.6"})"));
    const ScopedVariable updateServer ("ORVANTIS_UPDATE_SERVER", server.baseUrl());

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);

    // As Ardour opens a window: two editors built and destroyed within milliseconds, then the
    // one the producer sees.
    for (int i = 0; i < 2; ++i)
    {
        tolerateXErrors();
        std::unique_ptr<juce::AudioProcessorEditor> dropped (plugin->createEditorIfNeeded());
        ASSERT_NE (dropped, nullptr);
    }
    HostWindow shown (*plugin, HostWindow::Wait::briefly);
    ASSERT_NE (shown.editor, nullptr);

    EXPECT_TRUE (runMessageLoopUntil ([] { return logContains ("Update check: remote=1.1.6"); }))
        << "the window that stays never asked the download server";
    EXPECT_EQ (server.requestCount(), 1);
}
