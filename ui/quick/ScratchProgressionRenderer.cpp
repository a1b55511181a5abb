#include "ui/quick/ScratchProgressionRenderer.h"

#include "algorithms/common/PitchClass.h"
#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/HarmonyNoteCleanup.h"
#include "algorithms/harmony/ScratchClipWriter.h"

#include <cmath>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int barTicks = 4 * ticksPerQuarter;

std::vector<MidiAlgorithms::NoteEvent> chordOfBar (int degree, const ScratchProgressionRenderer::Style& style, int barStart)
{
    const auto& scale = ChordMarkovLibrary::scaleOf (style.mode);
    const auto quality =
        ChordGeneratorAlgorithm::getChordQualityForDegree (degree, ChordMarkovLibrary::qualityModeOf (style.mode), style.complexity);
    const auto root = PitchClass::of (scale[(size_t) (((degree % 7) + 7) % 7)] + style.keyIndex % 12);

    std::vector<MidiAlgorithms::NoteEvent> chord;
    for (auto pitch : ChordGeneratorAlgorithm::buildChordVoicing (root, quality, "mid"))
        chord.push_back ({ pitch, barStart, barTicks, 90, 0 });
    return chord;
}
} // namespace

void ScratchProgressionRenderer::humaniseBar (std::vector<MidiAlgorithms::NoteEvent>& notes, int barStart, int clipEnd,
                                              juce::Random& random)
{
    int previousStart = -1, offset = 0;

    for (auto& note : notes)
    {
        if (note.startTick != previousStart)
        {
            previousStart = note.startTick;
            offset = note.startTick == barStart ? 0 : random.nextInt (31) - 15;
        }

        note.startTick = juce::jlimit (barStart, barStart + barTicks - 1, note.startTick + offset);
        note.durationTicks = note.durationTicks < 1 ? 1 : juce::jmin (note.durationTicks, juce::jmax (clipEnd - note.startTick, 1));
        note.velocity = juce::jlimit (40, 127, note.velocity + random.nextInt (25) - 12);
    }
}

juce::MidiBuffer ScratchProgressionRenderer::render (const std::vector<int>& degrees, const Style& style, double bpm, double sampleRate,
                                                     juce::Random& random)
{
    if (degrees.empty() || ! (bpm > 0.0) || ! (sampleRate > 0.0) || ! std::isfinite (bpm) || ! std::isfinite (sampleRate))
        return {};

    const auto bars = juce::jmin ((int) degrees.size(), ChordFromScratchGenerator::maximumBars);
    const auto clipEnd = bars * barTicks;
    const bool patternPerBar = style.vary || style.rhythm == "Mixed";

    std::vector<MidiAlgorithms::NoteEvent> clip;
    juce::String previousPattern;

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto barStart = bar * barTicks;
        const auto chord = chordOfBar (degrees[(size_t) bar], style, barStart);

        const auto pattern = patternPerBar
            ? ChordFromScratchGenerator::resolveBarPattern (style.rhythm, style.genreName, previousPattern, random)
            : style.rhythm;
        const auto variant = style.vary ? random.nextInt (4) : 0;
        previousPattern = pattern;

        auto notes = ChordGeneratorAlgorithm::applyRhythmPattern (chord, pattern, barStart, ticksPerQuarter, variant);
        if (style.vary)
            humaniseBar (notes, barStart, clipEnd, random);

        clip.insert (clip.end(), notes.begin(), notes.end());
    }

    // A pattern that holds past its bar may meet the same pitch struck again in the next one.
    HarmonyNoteCleanup::separateSamePitchNotes (clip);
    return ScratchClipWriter::toBuffer (clip, bpm, sampleRate);
}
