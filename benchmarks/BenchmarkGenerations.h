#pragma once

#include "core/engines/Generation.h"

#include <functional>

namespace orvantis::benchmarks
{
/** A generation of 32 notes over two bars, as an algorithm typically makes them, named
    "<type> <index>.mid"; `pitchOf` gives the key of the n-th note. */
Generation benchmarkGeneration (const juce::String& type, const juce::String& algorithm, int index,
                                const std::function<int (int)>& pitchOf);
} // namespace orvantis::benchmarks
