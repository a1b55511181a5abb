// The converted models against the published TF.js graph: fixtures/reference.bin holds the graph's
// outputs, computed in float64 by fixtures/make_reference.py for the inputs of
// TranscriberTestSignals.h.

#include "transcriber/BasicPitchCNN.h"
#include "transcriber/Features.h"

#include "TranscriberTestSignals.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace transcriber_test;

// Row i of the reference features belongs to frame featureFrames[i], so row 1 is frame 60. These
// values and the output range below must agree with the fixture's layout.
const std::vector<int> featureFrames { 12, 60, 108, 156 };
constexpr int firstOutputFrame = 9;
constexpr int outputFrameStep = 8;
// An upper bound that is not itself hit: steps of 8 from 9 give 9, 17 and so on up to 161, which
// makes 20 frames.
constexpr int lastOutputFrame = 162;
constexpr int outputsPerFrame = 264 + 88 + 88;

std::vector<int> outputFrames()
{
    std::vector<int> frames;
    for (int frame = firstOutputFrame; frame <= lastOutputFrame; frame += outputFrameStep)
        frames.push_back (frame);
    return frames;
}

struct Reference
{
    std::vector<float> features;         // featureFrames x frameSize
    std::vector<float> tolerances;       // the same layout
    std::vector<float> generatedOutputs; // outputFrames x outputsPerFrame
    std::vector<float> audioOutputs;
};

// Gives an empty Reference when the file is missing or has another size, so callers must assert
// that their block is not empty before indexing into it.
Reference readReference()
{
    juce::MemoryBlock data;
    const bool read = juce::File (ORVANTIS_TRANSCRIBER_REFERENCE).loadFileAsData (data);
    EXPECT_TRUE (read);

    // The file is a bare run of 32-bit floats with no header, read in the machine's own byte
    // order. Its total size is therefore the only check on the layout.
    const auto* values = static_cast<const float*> (data.getData());
    const size_t featureCount = featureFrames.size() * frameSize;
    // 20 frames of 440 values, 8800 floats for each of the two output blocks.
    const size_t outputCount = outputFrames().size() * outputsPerFrame;
    EXPECT_EQ (data.getSize(), (2 * featureCount + 2 * outputCount) * sizeof (float));
    if (data.getSize() != (2 * featureCount + 2 * outputCount) * sizeof (float))
        return {};

    Reference reference;
    size_t offset = 0;
    // Each call continues where the previous one stopped, so the order of the four calls below is
    // the file layout. Swapping two of them would compile and mix up the blocks.
    auto take = [&] (size_t count)
    {
        std::vector<float> part (values + offset, values + offset + count);
        offset += count;
        return part;
    };
    reference.features = take (featureCount);
    reference.tolerances = take (featureCount);
    reference.generatedOutputs = take (outputCount);
    reference.audioOutputs = take (outputCount);
    return reference;
}

/** Streams the frames through the network, then zero frames for its lookahead; the outputs of
    each input frame, contour then note then onset values. */
std::vector<std::vector<float>> streamOutputs (const std::vector<std::vector<float>>& frames)
{
    BasicPitchCNN network;
    std::vector<float> contours (264), notes (88), onsets (88);
    const std::vector<float> silence (BasicPitchCNN::inputSize, 0.0f);
    std::vector<std::vector<float>> outputs;

    const int lookahead = BasicPitchCNN::getNumFramesLookahead();
    // With a lookahead of 10, call 10 delivers the outputs of frame 0. The first ten results are
    // dropped and ten silent frames at the end push out the last real ones, so N frames in give N
    // outputs.
    for (int call = 0; call < (int) frames.size() + lookahead; ++call)
    {
        const auto& input = call < (int) frames.size() ? frames[(size_t) call] : silence;
        EXPECT_TRUE (network.frameInference (input, contours, notes, onsets));
        if (call >= lookahead)
        {
            // Copied because the next call overwrites the buffers. Notes then start at index 264
            // and onsets at 352, the order the reference uses.
            std::vector<float> frame (contours);
            frame.insert (frame.end(), notes.begin(), notes.end());
            frame.insert (frame.end(), onsets.begin(), onsets.end());
            outputs.push_back (std::move (frame));
        }
    }
    return outputs;
}

/** The largest difference between the streamed outputs and the reference's. */
float largestOutputError (const std::vector<std::vector<float>>& outputs, const std::vector<float>& expected)
{
    float largest = 0.0f;
    // The two sides are indexed differently: outputs by input frame, the reference by its packed
    // row. For i = 1, value 0 compares outputs[17][0] with expected[440].
    const auto frames = outputFrames();
    for (size_t i = 0; i < frames.size(); ++i)
        for (int k = 0; k < outputsPerFrame; ++k)
            largest = std::max (largest, std::abs (outputs[(size_t) frames[i]][(size_t) k] - expected[i * outputsPerFrame + (size_t) k]));
    return largest;
}

// Cuts the flat feature array into the per-frame vectors the network takes; frame 1 covers
// frameSize up to 2 * frameSize. The array must hold numFrames whole frames.
std::vector<std::vector<float>> framesOf (const std::vector<float>& features)
{
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < numFrames; ++f)
        frames.emplace_back (features.begin() + f * frameSize, features.begin() + (f + 1) * frameSize);
    return frames;
}
} // namespace

TEST (TranscriberModelAccuracy, FeatureModelMatchesThePublishedGraph)
{
    const auto reference = readReference();
    ASSERT_FALSE (reference.features.empty());

    Features features;
    std::vector<float> computed;
    ASSERT_TRUE (features.computeFeatures (toneAndChord(), computed));
    ASSERT_EQ (computed.size(), (size_t) numFrames * frameSize);

    float largestWellConditioned = 0.0f, largest = 0.0f;
    for (size_t i = 0; i < featureFrames.size(); ++i)
        for (int k = 0; k < frameSize; ++k)
        {
            // The reference holds just the four sampled frames, the computed array all of them:
            // for i = 1 this index starts at frameSize, while the computed side starts at 60 *
            // frameSize.
            const size_t r = i * frameSize + (size_t) k;
            const float error = std::abs (computed[(size_t) featureFrames[i] * frameSize + (size_t) k] - reference.features[r]);
            // Each value has its own tolerance from the fixture, because the rounding error of the
            // transform varies strongly from bin to bin.
            EXPECT_LE (error, reference.tolerances[r]) << "frame " << featureFrames[i] << " value " << k;
            largest = std::max (largest, error);
            // Affects only the printed figure. Values with a loose tolerance would otherwise hide
            // how close the rest are.
            if (reference.tolerances[r] < 1e-3f)
                largestWellConditioned = std::max (largestWellConditioned, error);
        }

    std::cout << "feature model: largest error " << largest << ", where the transform is well conditioned " << largestWellConditioned
              << std::endl;
}

TEST (TranscriberModelAccuracy, StreamingNetworkMatchesThePublishedGraph)
{
    const auto reference = readReference();
    ASSERT_FALSE (reference.generatedOutputs.empty());

    // The network gets the generated features directly, so no error of the feature model enters.
    // That allows a limit 100 times tighter than in the audio test.
    const float error = largestOutputError (streamOutputs (generatedFeatures()), reference.generatedOutputs);
    std::cout << "streaming network: largest error " << error << std::endl;
    EXPECT_LE (error, 1e-5f);
}

TEST (TranscriberModelAccuracy, AudioThroughBothModelsMatchesThePublishedGraph)
{
    const auto reference = readReference();
    ASSERT_FALSE (reference.audioOutputs.empty());

    Features features;
    std::vector<float> computed;
    ASSERT_TRUE (features.computeFeatures (toneAndChord(), computed));

    // The features of quiet bins carry float32 rounding of the transform (see the feature test);
    // the network's outputs smooth it out.
    const float error = largestOutputError (streamOutputs (framesOf (computed)), reference.audioOutputs);
    std::cout << "audio through both models: largest error " << error << std::endl;
    EXPECT_LE (error, 1e-3f);
}
