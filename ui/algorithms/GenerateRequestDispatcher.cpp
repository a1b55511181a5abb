/*
 * Runs each click as a queue of its own, with up to maxConcurrent requests in flight and every
 * completion making room for the next. dispatch() fills a Click, registers it in the shared State
 * and calls sendNext(); the completion lambda then updates the tally, hands on the results and
 * either closes the click or calls sendNext() again. The lambdas hold only weak pointers, so the
 * list in State is what keeps a Click alive between completions.
 */
#include "ui/algorithms/GenerateRequestDispatcher.h"

#include "core/processor/PluginProcessor.h"

/** One click: its queue, its requests in flight and its tally. */
struct GenerateRequestDispatcher::Click
{
    // The click keeps its own copy because queued requests are still sent from it after dispatch()
    // has returned.
    juce::MidiBuffer input;
    std::deque<GenerateRequestPlan::Request> queue;
    int inFlight = 0;
    bool finished = false;
    ClickSummary summary;
    Completion onResults;
    std::function<void (const ClickSummary&)> onFinished;
};

/** What the completions reach the dispatcher through; it goes with the dispatcher. */
struct GenerateRequestDispatcher::State
{
    GenerateRequestDispatcher* owner = nullptr;
    std::vector<std::shared_ptr<Click>> clicks;
};

GenerateRequestDispatcher::RequestSender GenerateRequestDispatcher::senderFor (OrvantisAudioProcessor& processor)
{
    return [&processor] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params, Completion onDone)
    {
        processor.executeAlgorithmsAsync (input, ids.strings, params, std::move (onDone));
    };
}

GenerateRequestDispatcher::GenerateRequestDispatcher (RequestSender s, int max)
    : sender (std::move (s)), maxConcurrent (std::max (1, max)), state (std::make_shared<State>())
{
    state->owner = this;
}

GenerateRequestDispatcher::~GenerateRequestDispatcher()
{
    // A completion that is running holds State through its lock, so an expired weak pointer alone
    // would not reveal that the dispatcher was destroyed inside a callback; the cleared owner
    // does.
    state->owner = nullptr;
}

void GenerateRequestDispatcher::dispatch (const juce::MidiBuffer& input,
                                          std::vector<GenerateRequestPlan::Request> requests,
                                          Completion onResults,
                                          std::function<void (const ClickSummary&)> onFinished)
{
    auto click = std::make_shared<Click>();
    click->input = input;
    click->queue.assign (std::make_move_iterator (requests.begin()), std::make_move_iterator (requests.end()));
    click->summary.numRequests = (int) click->queue.size();
    click->onResults = std::move (onResults);
    click->onFinished = std::move (onFinished);

    if (click->queue.empty())
    {
        if (click->onFinished)
            click->onFinished (click->summary);
        return;
    }

    // Registered before the first send: if the sender completed at once, the click would otherwise
    // be removed before it was added and then stay in the list, keeping isBusy() true.
    state->clicks.push_back (click);
    sendNext (click);
}

bool GenerateRequestDispatcher::isBusy() const noexcept
{
    return ! state->clicks.empty();
}

int GenerateRequestDispatcher::getNumInFlight() const noexcept
{
    // The limit applies per click, so two clicks at a limit of 3 can add up to 6 here.
    int total = 0;
    for (const auto& click : state->clicks)
        total += click->inFlight;
    return total;
}

void GenerateRequestDispatcher::sendNext (const std::shared_ptr<Click>& click)
{
    while (click->inFlight < maxConcurrent && ! click->queue.empty())
    {
        auto request = std::move (click->queue.front());
        click->queue.pop_front();
        // Counted before the send, so that a completion arriving inside the sender call finds its
        // own request in the count.
        ++click->inFlight;

        std::weak_ptr<State> weakState = state;
        std::weak_ptr<Click> weakClick = click;

        sender (click->input, request.algorithmIds, request.params,
                [weakState, weakClick] (juce::Array<Generation> results)
                {
                    const auto alive = weakState.lock();
                    const auto current = weakClick.lock();
                    if (alive == nullptr || alive->owner == nullptr || current == nullptr || current->finished)
                        return;

                    --current->inFlight;
                    current->summary.numGenerations += results.size();
                    if (results.isEmpty())
                        ++current->summary.numFailed;

                    if (current->onResults)
                        current->onResults (std::move (results));

                    // The owner may have gone inside the callback (its panel closed).
                    auto* owner = alive->owner;
                    if (owner == nullptr)
                        return;

                    // An empty queue is not enough: with the last three requests out, the first
                    // two completions still find others in flight, and only the third closes the
                    // click.
                    if (current->queue.empty() && current->inFlight == 0)
                    {
                        current->finished = true;
                        auto& clicks = alive->clicks;
                        // Removed before onFinished, so the callback no longer sees this click in
                        // isBusy(); `current` keeps the Click alive until the lambda returns.
                        clicks.erase (std::remove (clicks.begin(), clicks.end(), current), clicks.end());
                        if (current->onFinished)
                            current->onFinished (current->summary);
                        return;
                    }

                    owner->sendNext (current);
                });
    }
}
