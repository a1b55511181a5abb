/*
 * Streams feature frames through four networks and hands back contours, notes and onsets that
 * belong to the same frame. frameInference copies the frame in, and _runModels stores contours,
 * notes and onset features in the current slots of their rings. Contours and notes are then read
 * from the oldest slots, before the indices advance. Rings, indices and the networks' state carry
 * over between calls, so frames must arrive in order, and reset() is needed before an unrelated
 * stream.
 */
#include "transcriber/BasicPitchCNN.h"

#include <algorithm>

namespace
{
// Once slot `index` is written, the next one is also the oldest, filled size - 1 calls ago: in a
// ring of 8 at index 7 that is slot 0.
int nextIndex (int index, int size) noexcept
{
    return (index + 1) % size;
}
} // namespace

BasicPitchCNN::BasicPitchCNN (const TranscriberModels& models)
{
    reset();
    contourNetwork.loadModel (models.contour.data, models.contour.size);
    noteNetwork.loadModel (models.note.data, models.note.size);
    onsetInputNetwork.loadModel (models.onsetInput.data, models.onsetInput.size);
    onsetOutputNetwork.loadModel (models.onsetOutput.data, models.onsetOutput.size);
}

bool BasicPitchCNN::frameInference (const std::vector<float>& inputFrame, std::vector<float>& outContours, std::vector<float>& outNotes,
                                    std::vector<float>& outOnsets) noexcept
{
    if (inputFrame.size() != (size_t) inputSize || outContours.size() != (size_t) numFrequencyBins || outNotes.size() != (size_t) numNotes
        || outOnsets.size() != (size_t) numNotes)
        return false;

    std::copy (inputFrame.begin(), inputFrame.end(), inputArray.begin());
    _runModels();

    std::copy (onsetOutputs, onsetOutputs + numNotes, outOnsets.begin());

    // Contours leave their network 3 frames late and wait 7 calls, notes are 9 late and wait 1, so
    // both come out 10 late, like the onsets.
    const auto& notes = notesCircularBuffer[(size_t) nextIndex (noteIndex, noteRingSize)];
    std::copy (notes.begin(), notes.end(), outNotes.begin());
    const auto& contours = contoursCircularBuffer[(size_t) nextIndex (contourIndex, contourRingSize)];
    std::copy (contours.begin(), contours.end(), outContours.begin());

    contourIndex = nextIndex (contourIndex, contourRingSize);
    noteIndex = nextIndex (noteIndex, noteRingSize);
    onsetIndex = nextIndex (onsetIndex, onsetRingSize);
    return true;
}

void BasicPitchCNN::reset() noexcept
{
    inputArray.fill (0.0f);
    concatArray.fill (0.0f);
    for (auto& frame : contoursCircularBuffer)
        frame.fill (0.0f);
    for (auto& frame : notesCircularBuffer)
        frame.fill (0.0f);
    for (auto& frame : onsetsCircularBuffer)
        frame.fill (0.0f);
    contourIndex = 0;
    noteIndex = 0;
    onsetIndex = 0;

    contourNetwork.reset();
    noteNetwork.reset();
    onsetInputNetwork.reset();
    onsetOutputNetwork.reset();
}

void BasicPitchCNN::_runModels() noexcept
{
    const float* onsetFeatures = onsetInputNetwork.forward (inputArray.data());
    std::copy (onsetFeatures, onsetFeatures + onsetInputSize, onsetsCircularBuffer[(size_t) onsetIndex].begin());

    const float* contours = contourNetwork.forward (inputArray.data());
    std::copy (contours, contours + numFrequencyBins, contoursCircularBuffer[(size_t) contourIndex].begin());

    // Reads the contour slot just filled, so the contour network has to run first.
    const float* notes = noteNetwork.forward (contoursCircularBuffer[(size_t) contourIndex].data());
    std::copy (notes, notes + numNotes, notesCircularBuffer[(size_t) noteIndex].begin());

    _concat();
    onsetOutputs = onsetOutputNetwork.forward (concatArray.data());
}

void BasicPitchCNN::_concat() noexcept
{
    const auto& notes = notesCircularBuffer[(size_t) noteIndex];
    const auto& onsetFeatures = onsetsCircularBuffer[(size_t) nextIndex (onsetIndex, onsetRingSize)];

    for (int bin = 0; bin < numNotes; ++bin)
    {
        // Each bin takes 33 values: bin 2 starts at 66 with its note, and onset values 64 to 95
        // follow at 67 to 98.
        float* destination = concatArray.data() + bin * (numOnsetChannels + 1);
        destination[0] = notes[(size_t) bin];
        std::copy_n (onsetFeatures.begin() + bin * numOnsetChannels, numOnsetChannels, destination + 1);
    }
}
