/*
 * Both functions forward to ChordFromScratchGenerator and keep no state of their own, so
 * progressions drawn elsewhere share that class's rendering code.
 */
#include "ui/quick/ScratchProgressionRenderer.h"

#include "algorithms/harmony/ChordFromScratchGenerator.h"

void ScratchProgressionRenderer::humaniseBar (std::vector<MidiAlgorithms::NoteEvent>& notes, int barStart, int clipEnd,
                                              juce::Random& random)
{
    ChordFromScratchGenerator::humaniseBar (notes, barStart, clipEnd, random);
}

juce::MidiBuffer ScratchProgressionRenderer::render (const std::vector<int>& degrees, const Style& style, double bpm, double sampleRate,
                                                     juce::Random& random)
{
    // Rhythm is passed before complexity, the reverse of their order in Style; both are strings,
    // so swapping them would still compile.
    return ChordFromScratchGenerator::renderProgression (degrees, style.keyIndex, style.mode, style.rhythm, style.complexity,
                                                         style.genreName, style.vary, bpm, sampleRate, random);
}
