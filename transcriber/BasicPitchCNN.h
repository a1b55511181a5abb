#pragma once

#include "transcriber/StreamingConv2D.h"
#include "transcriber/StreamingNetwork.h"
#include "transcriber/TranscriberModels.h"

#include <array>
#include <cstdint>
#include <vector>

/** The convolutional stage of the transcriber: turns one frame of harmonic features (264 bins x 8
    harmonics, from Features) into 264 pitch-contour values, 88 note values and 88 onset values.

    Four small streaming networks, each fed one frame per call. Their delays differ, so the outputs
    of the faster ones are held in rings until the slowest catches up: all three outputs of a call
    belong to the frame given getNumFramesLookahead() calls earlier.

    Not thread-safe; frameInference neither allocates nor locks.
*/
class BasicPitchCNN
{
public:
    static constexpr int numFrequencyBins = 264;
    static constexpr int numHarmonics = 8;
    static constexpr int numNotes = 88;
    static constexpr int numOnsetChannels = 32;
    static constexpr int inputSize = numFrequencyBins * numHarmonics;              // 2112
    static constexpr int onsetInputSize = numNotes * numOnsetChannels;             // 2816
    static constexpr int onsetOutputInputSize = numNotes * (numOnsetChannels + 1); // 2904
    static constexpr int lookaheadFrames = 10;

    /** Loads the four networks (contour, note, onset input, onset output, in this order); throws
        the JSON parser's exception or std::runtime_error when a model does not parse or does not
        describe the network's shapes. */
    explicit BasicPitchCNN (const TranscriberModels& models = TranscriberModels::embedded());

    /** Runs one frame. `inputFrame` must hold inputSize values and the outputs 264, 88 and 88;
        they are filled in place. Returns false, and touches nothing, when a size is wrong. */
    bool frameInference (const std::vector<float>& inputFrame, std::vector<float>& outContours, std::vector<float>& outNotes,
                         std::vector<float>& outOnsets) noexcept;

    /** Back to the state after construction, weights kept. */
    void reset() noexcept;

    /** How many calls later a frame's outputs come out. */
    static constexpr int getNumFramesLookahead() noexcept { return lookaheadFrames; }

private:
    using ContourNetwork = StreamingNetwork<StreamingConv2D<numHarmonics, numFrequencyBins, 8, 3, 39, 1, ConvActivation::relu>,
                                            StreamingConv2D<8, numFrequencyBins, 1, 5, 5, 1, ConvActivation::sigmoid>>;
    using NoteNetwork = StreamingNetwork<StreamingConv2D<1, numFrequencyBins, 32, 7, 7, 3, ConvActivation::relu>,
                                         StreamingConv2D<32, numNotes, 1, 7, 3, 1, ConvActivation::sigmoid>>;
    using OnsetInputNetwork =
        StreamingNetwork<StreamingConv2D<numHarmonics, numFrequencyBins, numOnsetChannels, 5, 5, 3, ConvActivation::relu>>;
    using OnsetOutputNetwork = StreamingNetwork<StreamingConv2D<numOnsetChannels + 1, numNotes, 1, 3, 3, 1, ConvActivation::sigmoid>>;

    static constexpr int contourRingSize = 8;
    static constexpr int noteRingSize = 2;
    static constexpr int onsetRingSize = 8;

    // The rings line the three branches up: the note branch runs on the contour output, and the
    // onset output needs the note output of the same frame.
    static_assert (ContourNetwork::delayFrames + NoteNetwork::delayFrames == OnsetInputNetwork::delayFrames + onsetRingSize - 1);
    static_assert (ContourNetwork::delayFrames + NoteNetwork::delayFrames + OnsetOutputNetwork::delayFrames == lookaheadFrames);
    static_assert (ContourNetwork::delayFrames + contourRingSize - 1 == lookaheadFrames);
    static_assert (ContourNetwork::delayFrames + NoteNetwork::delayFrames + noteRingSize - 1 == lookaheadFrames);

    /** Builds the onset-output network's input: per note bin the current note value, then the 32
        onset channels of the frame stored onsetRingSize - 1 calls earlier. */
    void _concat() noexcept;

    /** Runs the four networks on the current input frame, fills the rings and leaves the onset
        output in onsetOutputs. */
    void _runModels() noexcept;

    std::array<float, inputSize> inputArray {};
    std::array<float, onsetOutputInputSize> concatArray {};
    std::array<std::array<float, numFrequencyBins>, contourRingSize> contoursCircularBuffer {};
    std::array<std::array<float, numNotes>, noteRingSize> notesCircularBuffer {};
    std::array<std::array<float, onsetInputSize>, onsetRingSize> onsetsCircularBuffer {};
    std::int32_t contourIndex = 0;
    std::int32_t noteIndex = 0;
    std::int32_t onsetIndex = 0;

    ContourNetwork contourNetwork;
    NoteNetwork noteNetwork;
    OnsetInputNetwork onsetInputNetwork;
    OnsetOutputNetwork onsetOutputNetwork;
    const float* onsetOutputs = nullptr;
};
