#pragma once

#include "ui/algorithms/GenerateRequestDispatcher.h"

#include <memory>
#include <vector>

namespace orvantis::test
{
/** A request sender that keeps what it is handed; the test completes the requests when it likes. */
struct FakeRequestSender
{
    struct Sent
    {
        juce::MidiBuffer input;
        juce::StringArray ids;
        juce::var params;
        GenerateRequestDispatcher::Completion onDone;
    };

    GenerateRequestDispatcher::RequestSender sender();

    /** Completes the request sent `index`-th with `count` made-up generations of its first id. */
    void complete (size_t index, int count);

    /** Requests sent and not completed yet. */
    int numOpen() const;

    std::shared_ptr<std::vector<Sent>> sent = std::make_shared<std::vector<Sent>>();
    std::shared_ptr<std::vector<bool>> completed = std::make_shared<std::vector<bool>>();
};

/** A made-up result of `algorithmId` with two notes, as the request runner makes them. */
Generation madeResult (const juce::String& algorithmId, double loopEnd = 2.0);
} // namespace orvantis::test
