#pragma once

#include "core/engines/Generation.h"

class GenerationManager;
class OrvantisAudioProcessor;

/** What happens to the generations of one Generate request: they follow the newest existing
    generation's receiver, join the list, and the first of them is armed. Message thread. */
class GenerationCompletion
{
public:
    /** Gives every result without a receiver the receiver of the manager's newest generation. */
    static void inheritReceiver (juce::Array<Generation>& results, const GenerationManager& manager);

    /** The loop length a generation is armed with: its loop end minus start, 4 s when it has none. */
    static double armLoopLength (const Generation& generation);

    /** Inherits the receiver, adds the results and arms the first; false when there was none. */
    static bool addAndArm (juce::Array<Generation> results, OrvantisAudioProcessor& processor);
};
