/*
 * Decides note by note whether a melody note survives, by comparing a random draw with a chance
 * that depends on the chosen rule. `applyEventFilter` picks the rule by name and handles the empty
 * list up front, and the rules pass a test to `keepWhere`, which does the copying. The tests look
 * at the list as it was handed in, so a dropped note still counts as a neighbour for the ones
 * after it. Rules differ in how many draws they make, which affects whatever uses the generator
 * next.
 */
#include "algorithms/melody/MarkovEventFilters.h"

#include <algorithm>

using MidiAlgorithms::NoteEvent;

namespace
{
/** The notes for which `keep` (called once per note, in order) answers true. */
template <typename Predicate> std::vector<NoteEvent> keepWhere (const std::vector<NoteEvent>& notes, Predicate keep)
{
    // The test gets an index instead of a note so that it can also look at neighbours.
    std::vector<NoteEvent> kept;
    kept.reserve (notes.size());

    for (size_t i = 0; i < notes.size(); ++i)
        if (keep (i))
            kept.push_back (notes[i]);

    return kept;
}

std::vector<NoteEvent> weakVelocity (const std::vector<NoteEvent>& notes, double strength, MidiAlgorithms::RandomGenerator& random)
{
    double sum = 0.0;
    for (const auto& note : notes)
        sum += note.velocity;

    // Needs at least one note; `applyEventFilter` has returned by now if there are none.
    const auto average = sum / (double) notes.size();

    return keepWhere (notes,
                      [&] (size_t i)
                      {
                          // Notes at or above the average count as 1, so loudness beyond it earns
                          // nothing. With an average of 80 and a strength of 0.4, velocity 40
                          // stays with a chance of 0.5 * 0.6 = 0.3 and velocity 100 with 0.6. If
                          // all velocities are 0, they are treated alike.
                          const auto relative = average > 0.0 ? juce::jmin (notes[i].velocity / average, 1.0) : 1.0;
                          return relative * (1.0 - strength) > random.next();
                      });
}

std::vector<NoteEvent> offbeat (const std::vector<NoteEvent>& notes, double strength, int ticksPerQuarter,
                                MidiAlgorithms::RandomGenerator& random)
{
    const auto bar = 4 * ticksPerQuarter;

    return keepWhere (notes,
                      [&] (size_t i)
                      {
                          const auto inBar = ((notes[i].startTick % bar) + bar) % bar;
                          const auto beat = inBar / ticksPerQuarter;
                          // Beats count from 0, so the first and third are dropped less often than
                          // the second and fourth: at a strength of 0.5 the chances are 0.15 and
                          // 0.35.
                          const auto threshold = (beat % 2 == 0 ? 0.3 : 0.7) * strength;
                          return random.next() > threshold;
                      });
}

std::vector<NoteEvent> densityBased (const std::vector<NoteEvent>& notes, double strength, int ticksPerQuarter,
                                     MidiAlgorithms::RandomGenerator& random)
{
    // Neighbours are counted on the sorted onsets, so long inputs stay fast.
    std::vector<int> starts;
    starts.reserve (notes.size());
    for (const auto& note : notes)
        starts.push_back (note.startTick);
    std::sort (starts.begin(), starts.end());

    return keepWhere (notes,
                      [&] (size_t i)
                      {
                          const auto start = notes[i].startTick;
                          // The bounds take in onsets strictly less than a quarter away: at 480
                          // ticks, a note at 960 counts 481 to 1439.
                          const auto from = std::lower_bound (starts.begin(), starts.end(), start - ticksPerQuarter + 1);
                          const auto to = std::upper_bound (starts.begin(), starts.end(), start + ticksPerQuarter - 1);
                          // The note finds its own onset too, hence the minus one; others on the
                          // same tick do count.
                          const auto neighbours = (int) (to - from) - 1;
                          const auto density = juce::jmin (0.25 * neighbours, 1.0);
                          // A lone note is dropped with half the strength and one with four or
                          // more neighbours with all of it. Three neighbours at a strength of 0.4
                          // give 0.875 * 0.4 = 0.35.
                          return random.next() > (0.5 + 0.5 * density) * strength;
                      });
}

// The contour pass runs in full at any strength. Above 0.5 a second pass thins what is left,
// dropping half at 0.75, and this one can take the first and last notes too.
std::vector<NoteEvent> melodicContour (const std::vector<NoteEvent>& notes, double strength, MidiAlgorithms::RandomGenerator& random)
{
    auto contour = MarkovEventFilters::applyMelodicContourFilter (notes, random);

    if (strength <= 0.5)
        return contour;

    return keepWhere (contour, [&] (size_t) { return random.next() > (strength - 0.5) * 2.0; });
}
} // namespace

std::vector<NoteEvent> MarkovEventFilters::applyEventFilter (const std::vector<NoteEvent>& notes, double strength,
                                                             const juce::String& filterType, int ticksPerQuarter,
                                                             MidiAlgorithms::RandomGenerator& random)
{
    if (notes.empty())
        return {};

    if (filterType == "random")
        return keepWhere (notes, [&] (size_t) { return random.next() > strength; });

    if (filterType == "weak-velocity")
        return weakVelocity (notes, strength, random);

    if (filterType == "offbeat")
        return offbeat (notes, strength, ticksPerQuarter, random);

    if (filterType == "density-based")
        return densityBased (notes, strength, ticksPerQuarter, random);

    if (filterType == "melodic-contour")
        return melodicContour (notes, strength, random);

    // The key is estimated from the notes being filtered, not from the melody they were generated
    // from.
    if (filterType == "harmonic-importance")
        return applyHarmonicImportanceFilter (notes, MarkovChainModel::detectKey (notes), strength, random);

    return notes;
}

std::vector<NoteEvent> MarkovEventFilters::applyMelodicContourFilter (const std::vector<NoteEvent>& notes,
                                                                      MidiAlgorithms::RandomGenerator& random)
{
    if (notes.size() <= 2)
        return notes;

    return keepWhere (notes,
                      [&] (size_t j)
                      {
                          // Must come first, as the end notes lack a neighbour on one side and the
                          // lines below would read outside the list.
                          if (j == 0 || j + 1 == notes.size())
                              return true;

                          const auto d1 = notes[j].pitch - notes[j - 1].pitch;
                          const auto d2 = notes[j + 1].pitch - notes[j].pitch;
                          const auto turns = (d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0);

                          // Only a sharp turn reaches the draw: 60, 72, 62 moves by 12 and then
                          // -10, so the middle note is at risk, while 60, 72, 66 is kept because
                          // -6 is too small.
                          if (std::abs (d1) < 8 || std::abs (d2) < 8 || ! turns)
                              return true;

                          return random.next() < 0.5;
                      });
}

std::vector<NoteEvent> MarkovEventFilters::applyHarmonicImportanceFilter (const std::vector<NoteEvent>& notes,
                                                                          const MarkovChainModel::KeyInfo& key, double strength,
                                                                          MidiAlgorithms::RandomGenerator& random)
{
    // Returns before any draw, so a strength of 0 leaves the generator untouched.
    if (strength <= 0.0)
        return notes;

    return keepWhere (notes,
                      [&] (size_t i)
                      {
                          const auto pitchClass = ((notes[i].pitch % 12) + 12) % 12;
                          const auto importance = key.isTriadTone (pitchClass) ? 1.0 : (key.isScaleTone (pitchClass) ? 0.8 : 0.3);
                          // At a strength of 0.5 a scale tone outside the triad stays with a
                          // chance of 1 - 0.5 * 0.2 = 0.9, and a tone outside the scale with 0.65.
                          return 1.0 - strength * (1.0 - importance) > random.next();
                      });
}
