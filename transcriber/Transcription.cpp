/*
 * Creates and destroys the transcriber and fills its parameters from the settings. A build that
 * throws ends with a null transcriber, which isAvailable reports, and the parameters are filled
 * either way.
 */
#include "transcriber/Transcription.h"

#include "settings/OVLogger.h"
#include "transcriber/AudioTranscriber.h"
#include "transcriber/NoteUtils.h"

#include <exception>

Transcription::Transcription() = default;

// Defined here because destroying the unique_ptr needs the complete AudioTranscriber type, which
// the header only declares.
Transcription::~Transcription()
{
    release();
}

void Transcription::build (SettingsManager& settings, const TranscriberModels& models)
{
    try
    {
        transcriber = std::make_unique<AudioTranscriber> (models);
    }
    catch (const std::exception& error)
    {
        // When the constructor throws, the assignment never happens, so a transcriber from an
        // earlier build would otherwise stay in place.
        transcriber.reset();
        OVLogger::getInstance()->logInfo ("Transcriber unavailable: its models could not be loaded (" + juce::String (error.what()) + ")");
    }

    parameters.configureTranscription (settings);
}

void Transcription::release() noexcept
{
    transcriber.reset();
}
