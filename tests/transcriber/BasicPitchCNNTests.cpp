/*
 * Checks the streaming behaviour of the network: how many calls pass before an output carries real
 * values, what reset clears, and which buffers are refused. The network keeps history between
 * calls, so each test builds its own instance and the position of a call in the sequence matters.
 * The tests feed frames through run and compare the collected outputs exactly, since equal input
 * sequences must give bit-identical results.
 */
#include "transcriber/BasicPitchCNN.h"

#include "TranscriberTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// The sizes are fixed up front because frameInference fills the caller's buffers and refuses any
// other length.
struct Outputs
{
    std::vector<float> contours = std::vector<float> (264);
    std::vector<float> notes = std::vector<float> (88);
    std::vector<float> onsets = std::vector<float> (88);
};

/** Runs the frames through the network; one Outputs per call. */
std::vector<Outputs> run (BasicPitchCNN& network, const std::vector<std::vector<float>>& frames)
{
    std::vector<Outputs> results (frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE (network.frameInference (frames[i], results[i].contours, results[i].notes, results[i].onsets));
    return results;
}

bool allZero (const std::vector<float>& values)
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return v == 0.0f; });
}

std::vector<std::vector<float>> firstFrames (int count)
{
    auto frames = transcriber_test::generatedFeatures();
    // The count must stay within the generated frames: past them resize would append empty
    // vectors, which the network refuses.
    frames.resize ((size_t) count);
    return frames;
}

std::vector<std::vector<float>> zeroFrames (int count)
{
    return std::vector<std::vector<float>> ((size_t) count, std::vector<float> (BasicPitchCNN::inputSize));
}
} // namespace

TEST (BasicPitchCNN, FirstCallGivesZeroNotesAndContoursButComputesOnsets)
{
    BasicPitchCNN network;
    const auto outputs = run (network, firstFrames (1));

    EXPECT_TRUE (allZero (outputs[0].contours));
    EXPECT_TRUE (allZero (outputs[0].notes));
    EXPECT_FALSE (allZero (outputs[0].onsets));
}

TEST (BasicPitchCNN, ContoursComeOutSevenCallsLaterAndNotesOneCallLater)
{
    // Two networks that see the same first frame and different ones after it: the first frame's
    // contour (call 8) and note output (call 2) must agree, whatever followed.
    auto first = std::make_unique<BasicPitchCNN>();
    auto second = std::make_unique<BasicPitchCNN>();

    auto frames = firstFrames (8);
    auto otherFrames = zeroFrames (8);
    // Only frame 0 is shared, so an output that agrees between the two networks can depend on
    // nothing that came after it.
    otherFrames[0] = frames[0];

    const auto a = run (*first, frames);
    const auto b = run (*second, otherFrames);

    for (int call = 0; call < 7; ++call)
        EXPECT_TRUE (allZero (a[(size_t) call].contours)) << call;
    EXPECT_FALSE (allZero (a[7].contours));
    EXPECT_EQ (a[7].contours, b[7].contours);

    EXPECT_FALSE (allZero (a[1].notes));
    EXPECT_EQ (a[1].notes, b[1].notes);
    // By the third call the inputs have differed twice, and that must show. Without this check a
    // network that ignored its later frames would still pass the equalities above.
    EXPECT_NE (a[2].notes, b[2].notes);
}

TEST (BasicPitchCNN, ResetReproducesTheSameOutputs)
{
    BasicPitchCNN network;
    // Twenty calls go well past the eighth, where contours first become non-zero, so reset has
    // real history to clear in all three outputs. If any were left over, the first calls of the
    // second run would differ.
    const auto frames = firstFrames (20);

    const auto before = run (network, frames);
    network.reset();
    const auto after = run (network, frames);

    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (before[i].contours, after[i].contours) << i;
        EXPECT_EQ (before[i].notes, after[i].notes) << i;
        EXPECT_EQ (before[i].onsets, after[i].onsets) << i;
    }
}

TEST (BasicPitchCNN, BuffersOfTheWrongSizeAreRefusedAndLeftUntouched)
{
    struct Case
    {
        size_t input, contours, notes, onsets;
    };
    // The accepted sizes are 2112, 264, 88 and 88. Each row breaks exactly one of them, so a
    // refusal can be put down to that buffer alone.
    const Case cases[] = { { 2111, 264, 88, 88 }, { 2113, 264, 88, 88 }, { 0, 264, 88, 88 },   { 2112, 263, 88, 88 },
                           { 2112, 264, 87, 88 }, { 2112, 264, 88, 0 },  { 2112, 264, 88, 89 } };

    BasicPitchCNN network;
    for (const auto& c : cases)
    {
        const std::vector<float> input (c.input, 1.0f);
        // Filled with -1 rather than 0 so that even a write of zeros, as the first calls produce,
        // would be noticed.
        std::vector<float> contours (c.contours, -1.0f), notes (c.notes, -1.0f), onsets (c.onsets, -1.0f);

        EXPECT_FALSE (network.frameInference (input, contours, notes, onsets));
        EXPECT_EQ (contours, std::vector<float> (c.contours, -1.0f));
        EXPECT_EQ (notes, std::vector<float> (c.notes, -1.0f));
        EXPECT_EQ (onsets, std::vector<float> (c.onsets, -1.0f));
    }

    // A refused call does not advance the network: the next good call is still the first one.
    const auto outputs = run (network, firstFrames (1));
    // Zero notes mark a first call; a second call already gives non-zero ones, as the lookahead
    // test shows.
    EXPECT_TRUE (allZero (outputs[0].notes));
}

TEST (BasicPitchCNN, LooksTenFramesAhead)
{
    EXPECT_EQ (BasicPitchCNN::getNumFramesLookahead(), 10);
}
