#pragma once

#include "core/engines/Generation.h"

#include <juce_core/juce_core.h>

/** File names of the AI tab's results, "generation_07.mid" and "passthrough_03.mid": the number
    is the count of generations held plus one, raised past every number the list holds under that
    prefix and past every one this process has given before. So a name never comes back, neither
    after deletions nor once the list is at its cap, and no export into one folder meets a name
    twice. Message thread only. */
class AIResultNaming
{
public:
    AIResultNaming() = delete;

    /** The next name for `prefix` ("generation_" or "passthrough_") beside `held`. */
    static juce::String nextFilename (const juce::String& prefix, const juce::Array<Generation>& held);

    /** The number in `filename` when it is `prefix` + digits + ".mid", else 0. */
    static int numberIn (const juce::String& filename, const juce::String& prefix);
};
