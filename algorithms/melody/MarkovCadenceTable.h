#pragma once

#include <array>
#include <cstddef>

/** The pitch-class sets a Markov walk may end its phrase on, each with its weights. */
class MarkovCadenceTable
{
public:
    MarkovCadenceTable() = delete;

    static constexpr int setCount = 4;
    static constexpr int maximumTones = 4;

    /** One candidate set: offsets from the tonic (the third is given as -1 and stands for the
        key's own third, major or minor), with a weight each. */
    struct CadenceSet
    {
        int toneCount = 0;
        std::array<int, maximumTones> offsets {};
        std::array<double, maximumTones> weights {};
    };

    /** Marks the key's third in `offsets`. */
    static constexpr int third = -1;

    /** The set picked by a draw 0-3. */
    static const CadenceSet& set (int index) noexcept;
};
