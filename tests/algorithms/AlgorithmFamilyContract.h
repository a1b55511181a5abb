#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

/** What every algorithm of a family promises, whatever it makes: it is registered under its id in
    place of a stand-in, unreadable input fails every variant with its label, and a write that
    fails part way leaves no broken file. Each family's tests instantiate AlgorithmFamily with its
    members (and may run their own suites over the same list). */
namespace orvantis::test::algorithms
{
struct AlgorithmFamilyMember
{
    const char* id;
    std::function<std::unique_ptr<BaseAlgorithm>()> make;
    std::function<juce::File()> input;                           ///< a phrase the family works on
    juce::StringArray labels;                                    ///< of the first variants; empty: any label
    const char* openFailure = "Failed to create output file";    ///< when the result file cannot be opened
    int variants = 2;                                            ///< asked of a run on unreadable input
};

inline void PrintTo (const AlgorithmFamilyMember& member, std::ostream* os)
{
    *os << member.id;
}

inline std::string nameOf (const ::testing::TestParamInfo<AlgorithmFamilyMember>& info)
{
    return info.param.id;
}

class AlgorithmFamily : public ::testing::TestWithParam<AlgorithmFamilyMember> {};
} // namespace orvantis::test::algorithms
