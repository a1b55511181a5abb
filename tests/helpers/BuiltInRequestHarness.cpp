#include "helpers/BuiltInRequestHarness.h"

#include "algorithms/BuiltInAlgorithms.h"

namespace orvantis::test
{
BuiltInRequestHarness::BuiltInRequestHarness()
{
    registerBuiltInAlgorithms (*algorithms);
    recording.tempo = 120.0;
}

juce::Array<Generation> BuiltInRequestHarness::run (const juce::Array<juce::String>& ids, const juce::var& params,
                                                    const juce::MidiBuffer& phrase)
{
    return runRequest (ids, params, phrase, 30000);
}

juce::var requestParams (double loopDurationSeconds, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("loopDurationSeconds", loopDurationSeconds);

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}
} // namespace orvantis::test
