/*
 * Reads a MIDI phrase, finds the pitches that sound longest in each bar and writes short rhythmic
 * riffs built on them. The entry point picks the presets and runs one variant per riff; each
 * variant reads the input afresh, reduces its notes to a few tones per bar, lays these out along
 * the preset's bar form and writes the pattern. The variants share only the input and the
 * settings, so a result with an error does not stop the others. A bar is taken as four quarters
 * throughout.
 */
#include "algorithms/band/RiffGeneratorAlgorithm.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/band/BandParameters.h"
#include "algorithms/band/BandTrackFiles.h"
#include "algorithms/common/VariantRunner.h"
#include "settings/OVLogger.h"

#include <algorithm>

namespace
{
const juce::Identifier numBarsKey ("numBars");

/** Onsets of a rhythm grid within a bar; empty for an unknown grid. */
std::vector<int> onsetsFor (int rhythm, int q)
{
    // Fractions are cut to whole ticks: with q = 480, grid 0 gives 0, 360, 720, 1080, 1440 and
    // 1680. Each grid must stay ascending, because buildRiff leaves its note loop at the first
    // onset past the end.
    const auto at = [q] (double factor) { return (int) ((double) q * factor); };

    switch (rhythm)
    {
        case 0: return { 0, at (0.75), at (1.5), at (2.25), 3 * q, at (3.5) };
        case 1: return { 0, q, 2 * q, 3 * q };
        case 2: return { q / 2, q / 2 + q, q / 2 + 2 * q, 3 * q + q / 2 };
        case 3: return { 0, at (0.75), at (1.5), at (2.25), 3 * q };
        default: return {};
    }
}

/** The positions in the bar's tones that the contour visits for `n` notes. */
std::vector<int> contourIndices (int contour, int n)
{
    std::vector<int> indices;

    for (int k = 0; k < n; ++k)
    {
        switch (contour)
        {
            case 0: indices.push_back (k); break;
            case 1: indices.push_back (n - 1 - k); break;
            case 2:
            {
                // The arch climbs to the middle and comes back: n = 4 gives 0, 1, 1, 0 and n = 3
                // gives 0, 1, 0. With n = 2 both indices are 0, so a two-note arch repeats one
                // tone.
                const auto half = (int) ((float) (n - 1) * 0.5f);
                indices.push_back (k <= half ? k : n - 1 - k);
                break;
            }
            case 3: indices.push_back (k % 2 == 0 ? 0 : n - 1); break;
            // An unknown contour yields no indices, so buildRiff writes no notes for a bar that
            // has tones.
            default: return {};
        }
    }

    return indices;
}

/** A B bar mirrors each pitch within the bar's tones: the lowest becomes the highest. */
void mirror (std::vector<int>& pitches, const std::vector<int>& tones)
{
    // Needs at least one tone, which the caller checks. With tones 48, 52, 55 a 48 becomes 55 and
    // 52 stays; a pitch not among the tones is treated like the lowest one.
    const auto size = (int) tones.size();

    for (auto& pitch : pitches)
    {
        const auto found = std::find (tones.begin(), tones.end(), pitch);
        const auto j = found == tones.end() ? 0 : (int) (found - tones.begin());
        pitch = tones[(size_t) juce::jlimit (0, size - 1, size - 1 - j)];
    }
}

} // namespace

std::vector<BaseAlgorithm::Result> RiffGeneratorAlgorithm::process (const juce::File& inputMidiFile,
                                                                    const juce::File& outputDir,
                                                                    const Parameters& params,
                                                                    int variationCount)
{
    const auto& presets = getPresets();
    const auto numBars = BandParameters::clampBars (BandParameters::integer (params.values, numBarsKey, 0));
    // A variation count of 0 or less skips the loop below and returns an empty list.
    const auto count = juce::jmin (variationCount, (int) presets.size());
    const auto seed = params.seed != 0 ? params.seed : MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag());

    MidiAlgorithms::RandomGenerator random (seed);
    const auto startIndex = count == 1 ? random.drawInt (0, (int) presets.size() - 1) : 0;

    OVLogger::getInstance()->logDebug ("RiffGenerator: Processing " + inputMidiFile.getFileName() + " variants=" + juce::String (count)
                                       + " presetIdx=" + juce::String (startIndex));

    std::vector<Result> results;

    for (int i = 0; i < count; ++i)
    {
        const auto label = "Riff" + juce::String (i + 1);
        auto result = VariantRunner::guarded (label, { "Exception: ", {} }, [&]
        {
            return generateVariant (inputMidiFile, outputDir, presets[(size_t) ((startIndex + i) % (int) presets.size())], numBars, i);
        });

        // generateVariant leaves the label empty, so it is set here, for failed variants too.
        result.variantLabel = label;
        results.push_back (result);
    }

    return results;
}

RiffGeneratorAlgorithm::ChordTones RiffGeneratorAlgorithm::detectChordTones (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerBar)
{
    std::map<int, std::map<int, juce::int64>> weights; // bar -> pitch -> total duration

    // A note counts with its whole duration towards the bar it starts in, even if it rings past
    // the bar line. The jmax avoids a division by zero for a bar length of 0.
    for (const auto& note : notes)
        weights[note.startTick / juce::jmax (1, ticksPerBar)][note.pitch] += note.durationTicks;

    ChordTones tones;

    for (const auto& [bar, byPitch] : weights)
    {
        // The map yields pitches in ascending order and the sort is stable, so the lower pitch
        // wins a tie. Durations 48:120, 60:480, 64:480, 67:960, 72:240 rank as 67, 60, 64, 72, 48,
        // and the 48 drops out.
        std::vector<std::pair<int, juce::int64>> ranked (byPitch.begin(), byPitch.end());
        std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });

        std::vector<int> kept;
        for (size_t i = 0; i < ranked.size() && i < 4; ++i)
            kept.push_back (ranked[i].first);

        // Back to pitch order, because the contours and the mirroring treat a tone's index as its
        // height.
        std::sort (kept.begin(), kept.end());
        tones[bar] = kept;
    }

    return tones;
}

std::vector<MidiAlgorithms::NoteEvent> RiffGeneratorAlgorithm::buildRiff (const ChordTones& tones,
                                                                          const VariantPreset& preset,
                                                                          int bars,
                                                                          int ticksPerQuarter)
{
    std::vector<MidiAlgorithms::NoteEvent> riff;

    // Without this return, the lookup of the first bar's tones below would dereference the end of
    // an empty map.
    if (tones.empty())
        return riff;

    const juce::String form (preset.arrangement);
    const auto ticksPerBar = 4 * ticksPerQuarter;
    const auto totalTicks = bars * ticksPerBar;
    const auto step = preset.noteLength == 1 ? ticksPerQuarter / 2 : ticksPerQuarter / 4;
    const auto grid = onsetsFor (preset.rhythm, ticksPerQuarter);
    // If nothing starts in bar 0, the earliest bar that has tones stands in until a bar with its
    // own tones is played.
    auto previous = tones.count (0) != 0 ? tones.at (0) : tones.begin()->second;

    // The form repeats over the riff: with "A_BA", bar 5 reads index 1 and is silent. An empty
    // form ends the loop before the modulo could divide by zero.
    for (int b = 0; b < bars && form.isNotEmpty(); ++b)
    {
        const auto c = form[b % form.length()];

        // Skipping here leaves `previous` untouched, so tones that occur only in a silent bar are
        // not carried into later bars.
        if (c == '_')
            continue;

        const auto found = tones.find (b);
        const auto barTones = found != tones.end() && ! found->second.empty() ? found->second : previous;
        previous = barTones;

        const auto n = c == 'A' ? preset.aNoteCount : preset.bNoteCount;
        std::vector<int> pitches;

        // A bar without tones gets a single middle C. Otherwise indices beyond the top tone are
        // held at it: three ascending notes on tones 48 and 55 become 48, 55, 55.
        if (barTones.empty())
            pitches.push_back (60);
        else
            for (auto index : contourIndices (preset.contour, n))
                pitches.push_back (barTones[(size_t) juce::jmin (index, (int) barTones.size() - 1)]);

        if (c != 'A' && ! pitches.empty() && ! barTones.empty())
            mirror (pitches, barTones);

        auto onsets = grid;
        // A grid may offer more onsets than the bar has notes, so the later ones are dropped. If
        // it offers fewer, the loop below stops at the shorter list and the remaining pitches go
        // unused.
        if (n < (int) onsets.size())
            onsets.resize ((size_t) juce::jmax (0, n));

        for (size_t k = 0; k < pitches.size() && k < onsets.size(); ++k)
        {
            const auto start = b * ticksPerBar + onsets[k];

            if (start >= totalTicks)
                break;

            const auto duration = juce::jmin (totalTicks - start, step);

            // Below four ticks per quarter a sixteenth comes to 0 ticks, and such notes are left
            // out.
            if (duration <= 0)
                continue;

            // The velocity cycles through 82, 88 and 94, starting over in each bar.
            riff.push_back ({ juce::jlimit (0, 127, pitches[k]), start, duration, 82 + 6 * (int) (k % 3), 0 });
        }
    }

    return riff;
}

BaseAlgorithm::Result RiffGeneratorAlgorithm::generateVariant (const juce::File& inputMidiFile,
                                                               const juce::File& outputDir,
                                                               const VariantPreset& preset,
                                                               int numBars,
                                                               int variantIndex) const
{
    Result result;
    const auto input = AlgorithmFileIO::read (inputMidiFile);

    if (! input.wasRead())
    {
        result.errorMessage = input.error;
        return result;
    }

    const auto q = input.ticksPerQuarter;
    const auto ticksPerBar = 4 * q;
    auto notes = BandTrackFiles::notesOfAllTracks (input.midi, q);
    BandTrackFiles::sortByStart (notes);

    if (notes.empty())
    {
        result.errorMessage = "No note events in MIDI file";
        return result;
    }

    // The phrase lasts until its last note ends, which need not be the note that starts last.
    const auto contentEnd = BandTrackFiles::latestNoteEnd (notes);
    // A requested bar count wins over the input's own length; process passes 0 or less when none
    // applies.
    const auto bars = numBars >= 1 ? numBars : BandParameters::barsCovering (contentEnd, ticksPerBar);
    // buildRiff derives the same total from `bars` and `q`, so its notes end within the pattern
    // length set below.
    const auto totalTicks = bars * ticksPerBar;

    OVLogger::getInstance()->logDebug ("RiffGenerator: contentEnd=" + juce::String (contentEnd) + " numBars=" + juce::String (numBars)
                                       + " bars=" + juce::String (bars) + " totalTicks=" + juce::String (totalTicks));

    const auto tones = detectChordTones (notes, ticksPerBar);

    if (tones.empty())
    {
        result.errorMessage = "Could not detect chord tones";
        return result;
    }

    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = buildRiff (tones, preset, bars, q);
    pattern.lengthTicks = totalTicks;
    pattern.ticksPerQuarter = q;

    // An unknown rhythm grid or contour, or a form with only silent bars, ends here as an error
    // instead of writing a file without notes.
    if (pattern.notes.empty())
    {
        result.errorMessage = "Generated riff is empty";
        return result;
    }

    if (BandTrackFiles::writePattern (pattern, input, inputMidiFile, outputDir, getFileTag(), juce::String (variantIndex + 1), result))
        OVLogger::getInstance()->logDebug ("RiffGenerator: Variant " + juce::String (variantIndex + 1) + " " + BandParameters::emDash() + " "
                                           + juce::String ((int) pattern.notes.size()) + " notes arrangement=" + preset.arrangement);

    return result;
}
