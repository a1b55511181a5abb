/*
 * Turns a chord progression, one scale degree per bar, into a MIDI buffer. generate draws the
 * degrees from ChordMarkovLibrary and hands them to renderProgression, which also takes degrees
 * from elsewhere. There each bar's chord is voiced as bar-long notes, cut by a rhythm pattern and,
 * on request, loosened in timing and velocity. The bars collect in one clip that is cleaned up and
 * converted at the end. The caller's juce::Random runs through these steps, so the order of draws
 * shapes the result.
 */
#include "algorithms/harmony/ChordFromScratchGenerator.h"

#include "algorithms/common/PitchClass.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/HarmonyNoteCleanup.h"
#include "algorithms/harmony/ScratchClipWriter.h"

#include <cmath>
#include <map>

namespace
{
// Four quarters of 480 ticks, the same 480 that renderProgression passes to applyRhythmPattern;
// the two must change together.
constexpr int barTicks = 1920;

// The "House" entry must stay, because resolveBarPattern falls back on it for a genre name with no
// palette.
const std::map<juce::String, juce::StringArray>& palettes()
{
    static const std::map<juce::String, juce::StringArray> map {
        { "House", { "House Stab", "Block Chords", "Offbeat Stabs", "Sustained 0.50 bar" } },
        { "Techno", { "Trance Gate", "Offbeat Stabs", "Block Chords", "House Stab" } },
        { "HipHop", { "Block Chords", "Sustained 0.50 bar", "Offbeat Stabs", "Sustained 1 bar" } },
        { "Trap", { "Trap Halftime", "Trap Sparse", "Sustained 1 bar", "Block Chords" } },
        { "RnB", { "Sustained 1 bar", "Sustained 0.50 bar", "Block Chords", "House Stab" } },
    };
    return map;
}

} // namespace

// Any rhythm but "Mixed" is returned as it is, without a draw.
juce::String ChordFromScratchGenerator::resolveBarPattern (const juce::String& rhythm, const juce::String& genreName,
                                                           const juce::String& previousPattern, juce::Random& random)
{
    if (rhythm != "Mixed")
        return rhythm;

    const auto& map = palettes();
    const auto found = map.find (genreName);
    const auto& palette = found != map.end() ? found->second : map.at ("House");
    const auto size = palette.size();

    const auto first = random.nextInt (size);
    auto pick = palette[first];

    // Steps 1 to size - 1 places onward, so the index cannot return to `first`. With 4 names and
    // `first` 2 the choices are 3, 0 and 1, and no name occurs twice in a palette, so the pattern
    // changes from the previous bar.
    if (pick == previousPattern && size >= 2)
        pick = palette[(first + 1 + random.nextInt (size - 1)) % size];

    return pick;
}

void ChordFromScratchGenerator::humaniseBar (std::vector<MidiAlgorithms::NoteEvent>& notes, int barStart, int clipEnd, juce::Random& random)
{
    int previousStart = -1, offset = 0;

    for (auto& note : notes)
    {
        if (note.startTick != previousStart)
        {
            previousStart = note.startTick;
            // Notes sharing a start share one offset of -15 to 15 ticks, so a chord stays
            // together; this needs them side by side in the list. Notes on the bar line do not
            // move.
            offset = note.startTick == barStart ? 0 : random.nextInt (31) - 15;
        }

        note.startTick = juce::jlimit (barStart, barStart + barTicks - 1, note.startTick + offset);
        // Cuts the note at the end of the clip, not of the bar, so one that is meant to ring into
        // the next bar still can.
        note.durationTicks = juce::jmax (1, juce::jmin (note.durationTicks, juce::jmax (clipEnd - note.startTick, 1)));
        note.velocity = juce::jlimit (40, 127, note.velocity + random.nextInt (25) - 12);
    }
}

juce::MidiBuffer ChordFromScratchGenerator::generate (int keyIndex, ChordMarkovLibrary::ScaleMode mode, MusicGenre::Genre genre,
                                                      ChordMarkovLibrary::Mood mood, int numBars, const juce::String& rhythm,
                                                      const juce::String& complexity, double bpm, double sampleRate, juce::Random& random,
                                                      const juce::String& genreName, bool humanize)
{
    // The negated comparison also rejects NaN, which `bpm <= 0.0` would let through.
    if (numBars <= 0 || ! (bpm > 0.0) || ! (sampleRate > 0.0) || ! std::isfinite (bpm) || ! std::isfinite (sampleRate))
        return {};

    const auto degrees = ChordMarkovLibrary::generateProgression (genre, mood, juce::jmin (numBars, maximumBars), random);
    return renderProgression (degrees, keyIndex, mode, rhythm, complexity, genreName, humanize, bpm, sampleRate, random);
}

juce::MidiBuffer ChordFromScratchGenerator::renderProgression (const std::vector<int>& degrees, int keyIndex,
                                                               ChordMarkovLibrary::ScaleMode mode, const juce::String& rhythm,
                                                               const juce::String& complexity, const juce::String& genreName, bool humanize,
                                                               double bpm, double sampleRate, juce::Random& random)
{
    if (degrees.empty() || ! (bpm > 0.0) || ! (sampleRate > 0.0) || ! std::isfinite (bpm) || ! std::isfinite (sampleRate))
        return {};

    const auto bars = juce::jmin ((int) degrees.size(), maximumBars);
    const auto& scale = ChordMarkovLibrary::scaleOf (mode);
    const auto modeText = ChordMarkovLibrary::qualityModeOf (mode);
    const auto clipEnd = bars * barTicks;
    // With humanize on and a fixed rhythm, resolveBarPattern just returns that rhythm, so only the
    // variant differs between bars.
    const bool patternPerBar = humanize || rhythm == "Mixed";

    std::vector<MidiAlgorithms::NoteEvent> clip;
    juce::String previousPattern;

    for (int i = 0; i < bars; ++i)
    {
        const auto degree = degrees[(size_t) i];
        const auto quality = ChordGeneratorAlgorithm::getChordQualityForDegree (degree, modeText, complexity);
        // The double remainder brings negative degrees into 0 to 6: -1 becomes 6.
        const auto root = PitchClass::of (scale[(size_t) (((degree % 7) + 7) % 7)] + keyIndex % 12);
        const auto barStart = i * barTicks;

        std::vector<MidiAlgorithms::NoteEvent> chord;
        for (auto pitch : ChordGeneratorAlgorithm::buildChordVoicing (root, quality, "mid"))
            chord.push_back ({ pitch, barStart, barTicks, 90, 0 });

        const auto pattern = patternPerBar ? resolveBarPattern (rhythm, genreName, previousPattern, random) : rhythm;
        const auto variant = humanize ? random.nextInt (4) : 0;
        previousPattern = pattern;

        auto notes = ChordGeneratorAlgorithm::applyRhythmPattern (chord, pattern, barStart, 480, variant);
        if (humanize && ! notes.empty())
            humaniseBar (notes, barStart, clipEnd, random);

        clip.insert (clip.end(), notes.begin(), notes.end());
    }

    // "Sustained 2 bar" reaches over the next bar, which may sound the same notes again.
    HarmonyNoteCleanup::separateSamePitchNotes (clip);
    return ScratchClipWriter::toBuffer (clip, bpm, sampleRate);
}
