#pragma once

#include "transcriber/TranscriberModels.h"
#include "transcriber/TranscriptionParameters.h"

#include <memory>

class AudioTranscriber;
class SettingsManager;

/** What the processor holds of the transcriber: the transcriber itself, built from the embedded
    models, and its parameters.

    A model that does not load never takes the plug-in down: the error is logged and the
    transcriber stays unavailable, while everything else works as before.
*/
class Transcription
{
public:
    Transcription();
    ~Transcription();

    /** Builds the transcriber from the models, then fills the parameters from the settings. */
    void build (SettingsManager& settings, const TranscriberModels& models = TranscriberModels::embedded());

    /** Destroys the transcriber (the processor's destructor calls it). */
    void release() noexcept;

    bool isAvailable() const noexcept { return transcriber != nullptr; }
    AudioTranscriber* getTranscriber() noexcept { return transcriber.get(); }

    TranscriptionParameters parameters;

private:
    std::unique_ptr<AudioTranscriber> transcriber;
};
