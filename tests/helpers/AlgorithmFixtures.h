#pragma once

#include "algorithms/BaseAlgorithm.h"
#include "helpers/MidiFixtures.h"

#include <utility>
#include <vector>

/** Fixture builders for running one algorithm on files of the test home. Needs the algorithms
    library linked. */
namespace orvantis::test
{
/** A folder for result files inside the test home, created empty. */
juce::File outputFolder();

/** Writes a format-1 file with a tempo track and one note track into the test home. */
juce::File writeInput (const std::vector<FixtureNote>& notes, const juce::String& name = "take.mid", int ticksPerQuarter = 480);

/** Writes a file of the given tracks (time stamps in ticks) with a raw time-format word (0 or
    less: timecode-based). */
juce::File writeTracks (const std::vector<juce::MidiMessageSequence>& tracks, const juce::String& name, int timeFormat = 480);

/** A parameter object with the given properties. */
juce::var makeParams (std::initializer_list<std::pair<const char*, juce::var>> properties);

/** Runs `algorithm` into outputFolder() and returns its results. */
std::vector<BaseAlgorithm::Result> run (BaseAlgorithm& algorithm, const juce::File& input, const juce::var& values,
                                        int variationCount, juce::uint64 seed = 0);
} // namespace orvantis::test
