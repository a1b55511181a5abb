/*
 * Constructs and destroys the two stages here, where their types are complete, because the header
 * only forward-declares them.
 */
#include "transcriber/AudioTranscriber.h"

#include "transcriber/BasicPitch.h"
#include "transcriber/NoteUtils.h"
#include "transcriber/Resampler.h"

AudioTranscriber::AudioTranscriber (const TranscriberModels& models)
    : basicPitch (std::make_unique<BasicPitch> (models)),
      resampler (std::make_unique<Resampler>())
{
}

AudioTranscriber::~AudioTranscriber()
{
    resampler.reset();
    basicPitch.reset();
}
