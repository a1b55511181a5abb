#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvantis::benchmarks
{
/** Writes an eight-bar phrase of four-voice block chords at 480 ticks per quarter note into
    `folder`, as the request runner writes its input: a tempo track and a note track. */
juce::File writeEightBarChordPhrase (const juce::File& folder);
} // namespace orvantis::benchmarks
