#pragma once

#include "LoopbackHttpServer.h"
#include "ui/settings/UpdateChecker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <thread>

namespace orvantis::test
{
/** The About page's size in the settings window: the window's 500 x 500 less the 80-pixel tab
    strip and the tab frame's outline (checked against the real window by the tests). */
constexpr int aboutPageWidth = 419, aboutPageHeight = 498;

/** Points the update check of this process at `base` (the ORVANTIS_UPDATE_SERVER variable). */
void pointUpdateCheckAt (const juce::String& base);

/** A download server on 127.0.0.1 that the update check of this process asks. */
struct UpdateServer
{
    UpdateServer();

    /** Answers the version file with `body`. */
    void publish (const juce::String& body);

    /** Answers the version file with {"version": "<version>"}. */
    void publishVersion (const juce::String& version);

    LoopbackHttpServer http;
};

/** Starts one check and runs the message loop until its result arrives (or the deadline). */
std::optional<UpdateChecker::Result> checkAndWait (UpdateChecker& checker);

/** A server that sends a reply's headers and the start of its body, then nothing more until it
    is destroyed: a read that never ends on its own. */
class StallingServer
{
public:
    StallingServer();
    ~StallingServer();

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (port); }

    /** True once a request has been answered with the partial reply. */
    bool hasStalled() const noexcept { return stalled; }

private:
    void run();

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> stopping { false }, stalled { false };
    std::thread thread;
};

/** A loopback address where nothing listens. */
juce::String addressWithoutListener();
} // namespace orvantis::test
