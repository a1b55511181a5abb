#include "ui/algorithms/GenerateRequestDispatcher.h"

#include "core/PluginProcessor.h"

struct GenerateRequestDispatcher::Click {};
struct GenerateRequestDispatcher::State {};

GenerateRequestDispatcher::RequestSender GenerateRequestDispatcher::senderFor (OrvantisAudioProcessor& processor)
{
    return [&processor] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params, Completion onDone)
    {
        processor.executeAlgorithmsAsync (input, ids.strings, params, std::move (onDone));
    };
}

GenerateRequestDispatcher::GenerateRequestDispatcher (RequestSender s, int max)
    : sender (std::move (s)), maxConcurrent (max), state (std::make_shared<State>()) {}
GenerateRequestDispatcher::~GenerateRequestDispatcher() = default;
void GenerateRequestDispatcher::dispatch (const juce::MidiBuffer&, std::vector<GenerateRequestPlan::Request>, Completion,
                                          std::function<void (const ClickSummary&)>) {}
bool GenerateRequestDispatcher::isBusy() const noexcept { return false; }
int GenerateRequestDispatcher::getNumInFlight() const noexcept { return 0; }
void GenerateRequestDispatcher::sendNext (const std::shared_ptr<Click>&) {}
