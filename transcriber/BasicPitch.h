#pragma once

#include "transcriber/BasicPitchCNN.h"
#include "transcriber/Features.h"
#include "transcriber/Notes.h"
#include "transcriber/TranscriberModels.h"

#include <cstdint>
#include <vector>

/** The transcriber's core: the feature front end, the network and the working storage and settings
    of a transcription pass. No operation of this version runs a pass: the storage stays empty and
    the settings keep their construction values. */
class BasicPitch
{
public:
    /** Builds the feature model and the network; throws when a model cannot be loaded. */
    explicit BasicPitch (const TranscriberModels& models = TranscriberModels::embedded());
    ~BasicPitch();

    /** The note-conversion settings. */
    struct NoteSettings
    {
        float onsetThreshold = 0.3f;
        float frameThreshold = 0.5f;
        std::int32_t minNoteLengthFrames = 11;
        bool inferOnsets = true;
        float maxFrequency = -1.0f;
        float minFrequency = -1.0f;
        bool melodiaTrick = true;
        std::int32_t energyThreshold = 11;
    };

    const NoteSettings& getNoteSettings() const noexcept { return noteSettings; }
    Features& getFeatures() noexcept { return features; }
    BasicPitchCNN& getNetwork() noexcept { return network; }

private:
    std::vector<std::vector<float>> contoursPosteriorgram;
    std::vector<std::vector<float>> notesPosteriorgram;
    std::vector<std::vector<float>> onsetsPosteriorgram;
    std::vector<Notes::Event> noteEvents;

    NoteSettings noteSettings;

    Features features;
    BasicPitchCNN network;

    std::vector<std::vector<float>> stackedFrames;
    std::vector<float> featureValues;
};
