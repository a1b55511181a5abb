#pragma once

#include <array>
#include <vector>

// The chord vocabulary of ChordDetector and its template matcher. Internal to the detector;
// declared here so that its tests can pin the matcher.
namespace MidiAlgorithms::ChordDetection
{
/** A pitch-class profile, index 0 = C; callers hand it in normalised to a sum of 1, or all 0. */
using Chroma = std::array<float, 12>;

struct ChordTemplate
{
    const char* name;
    std::array<int, 5> intervals; ///< semitones above the root within one octave, from 0
    int size;                     ///< how many of `intervals` are used
};

/** The 17 chord templates; their order decides ties. */
extern const std::array<ChordTemplate, 17> chordTemplates;

struct TemplateMatch
{
    int root = 0;
    const char* name = "Major"; ///< points into chordTemplates
    float score = 0.0f;
    float confidence = 0.0f;    ///< score clamped to 0...1
};

/** The template and root that fit `chroma` best: score = 2 x (chroma on the template's classes)
    - 0.1 x (chroma above 0.05 on the other classes) - 0.01 x template size. With
    `allowedRoots` null every root is tried, otherwise only the roots it holds (none when it is
    empty). `preferredRoot` (-1 for none) wins ties within 1e-6; with a root list, a smaller
    template wins a tie too. Allocates nothing. */
TemplateMatch matchTemplates (const Chroma& chroma, const std::vector<int>* allowedRoots, int preferredRoot);
} // namespace MidiAlgorithms::ChordDetection
