/*
 * Finds the chord template and root that best fit a pitch-class profile by trying each allowed
 * root with each template. The classes loud enough to count against a template are collected once
 * per call and shared by all the scores. The best candidate so far is then replaced by a clearly
 * higher score or, within a small tolerance, by the tie rules.
 */
#include "algorithms/toolkit/ChordTemplates.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace MidiAlgorithms::ChordDetection
{
namespace
{
// The same classes summed in another order can differ in the last float bits, so equal fits are
// recognised by tolerance rather than by ==.
constexpr float tieTolerance = 1.0e-6f;
constexpr float otherClassThreshold = 0.05f;

/** The classes above the threshold, ascending: the only ones that can cost a template anything. */
struct SignificantClasses
{
    explicit SignificantClasses (const Chroma& chroma) noexcept
    {
        for (int pc = 0; pc < 12; ++pc)
            if (chroma[(size_t) pc] > otherClassThreshold)
                classes[(size_t) count++] = pc;
    }

    std::array<int, 12> classes {};
    int count = 0;
};

/** Adds in the same order as a walk over all twelve classes would, so scores, and with them the
    tie decisions, do not depend on this shortcut. */
float scoreOf (const Chroma& chroma, const SignificantClasses& significant, const ChordTemplate& chord, int root) noexcept
{
    // One bit per pitch class, so the loop below can tell the template's own classes from the
    // others.
    unsigned templateMask = 0;
    float inside = 0.0f;

    for (int i = 0; i < chord.size; ++i)
    {
        const auto pitchClass = (chord.intervals[(size_t) i] + root) % 12;
        templateMask |= 1u << pitchClass;
        inside += chroma[(size_t) pitchClass];
    }

    float outside = 0.0f;
    for (int i = 0; i < significant.count; ++i)
    {
        const auto pc = significant.classes[(size_t) i];
        if ((templateMask & (1u << pc)) == 0)
            outside += chroma[(size_t) pc];
    }

    // An even C, E, G profile scores 2 - 0.03 = 1.97 as Major on C but 1.96 as Maj7: the size term
    // keeps unused chord tones from coming free.
    return 2.0f * inside - 0.1f * outside - 0.01f * (float) chord.size;
}

bool isAllowed (const std::vector<int>* allowedRoots, int root)
{
    return allowedRoots == nullptr || std::find (allowedRoots->begin(), allowedRoots->end(), root) != allowedRoots->end();
}
} // namespace

TemplateMatch matchTemplates (const Chroma& chroma, const std::vector<int>* allowedRoots, int preferredRoot)
{
    const SignificantClasses significant (chroma);
    // Low enough that the first candidate tried replaces it. If no root is allowed, the result is
    // root 0, "Major", this score and a confidence of 0.
    float bestScore = -1.0e9f;
    int bestRoot = 0;
    const char* bestName = "Major";
    int bestSize = INT_MAX;

    for (int root = 0; root < 12; ++root)
    {
        if (! isAllowed (allowedRoots, root))
            continue;

        for (const auto& chord : chordTemplates)
        {
            const auto score = scoreOf (chroma, significant, chord, root);
            const bool tied = std::abs (score - bestScore) <= tieTolerance;
            const bool candidatePreferred = root == preferredRoot;
            const bool bestPreferred = bestRoot == preferredRoot;

            // A tie that no rule settles leaves the earlier candidate in place: C and G alone on
            // root C score 1.97 as Major, Minor, Sus2 and Sus4, and Major, first in the table,
            // stays.
            const bool replaces = score > bestScore + tieTolerance
                               || (tied && candidatePreferred && ! bestPreferred)
                               || (allowedRoots != nullptr && tied && candidatePreferred == bestPreferred && chord.size < bestSize);

            if (replaces)
            {
                bestScore = score;
                bestRoot = root;
                bestName = chord.name;
                bestSize = chord.size;
            }
        }
    }

    return { bestRoot, bestName, bestScore, std::clamp (bestScore, 0.0f, 1.0f) };
}
} // namespace MidiAlgorithms::ChordDetection
