#include "core/processor/ArmedGenerationIds.h"

#include <algorithm>

juce::uint64 ArmedGenerationIds::remember (const juce::String& generationId)
{
    const std::lock_guard<std::mutex> hold (lock);
    const auto serial = ++lastSerial;
    armed = generationId;

    // The audio thread names the playing generation by its serial; the ids it may still name
    // are the playing one's and the newer ones, plus a few for a start already under way.
    constexpr size_t idsKeptAnyway = 8;
    const auto playing = playingSerial.load();
    recent.erase (std::remove_if (recent.begin(), recent.end(),
                                  [&] (const auto& entry) { return entry.first < playing && entry.first + idsKeptAnyway < serial; }),
                  recent.end());
    recent.emplace_back (serial, generationId);
    return serial;
}

void ArmedGenerationIds::forgetArmed()
{
    const std::lock_guard<std::mutex> hold (lock);
    armed.clear();
}

juce::String ArmedGenerationIds::getArmed() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return armed;
}

juce::String ArmedGenerationIds::getPlaying() const
{
    const auto playing = playingSerial.load();
    if (playing == 0)
        return {};

    const std::lock_guard<std::mutex> hold (lock);
    for (const auto& [serial, id] : recent)
        if (serial == playing)
            return id;
    return {};
}
