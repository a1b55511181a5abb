/*
 * Matches band tracks to receivers through a fixed table of words. receiverFor walks the receivers
 * in their given order and asks suits about each one, so that order decides between several that
 * fit. Nothing is remembered between calls, so two tracks can get the same receiver.
 */
#include "ui/quick/BandTrackRouting.h"

namespace
{
/** A track word and the receiver-name words that take it. */
struct Route
{
    const char* track;
    std::initializer_list<const char*> names;
};

// The words must be lower case, because suits lowers both texts before it searches them.
const Route routes[] = {
    { "bass", { "bass" } },
    { "drum", { "drum", "perc" } },
    { "melody", { "lead", "melody", "synth" } },
    { "chord", { "chord", "pad", "keys" } },
    { "motif", { "lead", "melody", "motif" } },
};

bool containsAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (const auto* word : words)
        if (text.contains (word))
            return true;
    return false;
}
} // namespace

bool BandTrackRouting::suits (const juce::String& transformationType, const juce::String& receiverName)
{
    const auto track = transformationType.toLowerCase();
    const auto name = receiverName.substring (0, maxNameLength).toLowerCase();

    // "Band: Drums" contains "drum", so a receiver called "Perc 2" suits it through "perc".
    for (const auto& route : routes)
        if (track.contains (route.track) && containsAny (name, route.names))
            return true;
    return false;
}

juce::String BandTrackRouting::receiverFor (const juce::String& transformationType,
                                            const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers)
{
    if (transformationType.contains ("Original"))
        return {};

    for (const auto& receiver : receivers)
        if (suits (transformationType, receiver.name))
            return receiver.uuid;
    return {};
}
