#pragma once

#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_core/juce_core.h>

/** Which receiver plays which track of a band arrangement, chosen by the receivers' names: the
    bass track goes to a receiver whose name says "bass", the drums to one that says "drum" or
    "perc", and so on. Pure functions. */
class BandTrackRouting
{
public:
    BandTrackRouting() = delete;

    /** Names are compared up to this many characters; a slot holds fewer. */
    static constexpr int maxNameLength = 64;

    /** True when a receiver named `receiverName` suits the track of `transformationType` (both
        compared in lower case, by plain substrings). */
    static bool suits (const juce::String& transformationType, const juce::String& receiverName);

    /** The uuid of the first receiver in `receivers` that suits the track; empty when none does,
        and always for the "Original" track, which stays on the plug-in's own output. */
    static juce::String receiverFor (const juce::String& transformationType,
                                     const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers);
};
