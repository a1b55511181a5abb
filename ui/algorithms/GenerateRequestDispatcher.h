#pragma once

#include "core/engines/Generation.h"
#include "ui/algorithms/GenerateRequestPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <deque>
#include <functional>
#include <memory>

class OrvantisAudioProcessor;

/** Sends one click's requests, at most a few at a time, and tells its owner when each has
    completed and when the whole click has.

    Requests leave through a sender (the processor's executeAlgorithmsAsync); their completions
    come back on the message thread. A completion that arrives after the dispatcher is gone is
    dropped. Message thread only.
*/
class GenerateRequestDispatcher
{
public:
    using Completion = std::function<void (juce::Array<Generation>)>;
    using RequestSender = std::function<void (const juce::MidiBuffer& input,
                                              const juce::StringArray& algorithmIds,
                                              const juce::var& params,
                                              Completion onDone)>;

    /** How one click ended. */
    struct ClickSummary
    {
        int numRequests = 0;
        int numFailed = 0;        ///< requests that returned no generation
        int numGenerations = 0;
    };

    /** Requests of one click that run at the same time. */
    static constexpr int defaultMaxConcurrent = 3;

    /** The processor's executeAlgorithmsAsync as a sender. */
    static RequestSender senderFor (OrvantisAudioProcessor& processor);

    explicit GenerateRequestDispatcher (RequestSender sender, int maxConcurrent = defaultMaxConcurrent);
    ~GenerateRequestDispatcher();

    /** Starts a click: every request gets `input`. `onResults` is called once per request with its
        generations (possibly none), `onFinished` once after the last. An empty list of requests
        finishes at once. */
    void dispatch (const juce::MidiBuffer& input,
                   std::vector<GenerateRequestPlan::Request> requests,
                   Completion onResults,
                   std::function<void (const ClickSummary&)> onFinished);

    /** True while a click has requests queued or running. */
    bool isBusy() const noexcept;

    /** Requests sent and not yet completed. */
    int getNumInFlight() const noexcept;

private:
    struct Click;
    struct State;

    void sendNext (const std::shared_ptr<Click>& click);

    RequestSender sender;
    int maxConcurrent;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (GenerateRequestDispatcher)
};
