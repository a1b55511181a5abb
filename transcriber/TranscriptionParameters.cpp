#include "transcriber/TranscriptionParameters.h"

#include "settings/SettingsManager.h"
#include "transcriber/NoteUtils.h"

void TranscriptionParameters::configureTranscription (SettingsManager& settings)
{
    store (TranscriptionOptions::fromStoredValues (settings.getTranscriptionNoteSensitivity (70),
                                                   settings.getTranscriptionSplitSensitivity (0.5f),
                                                   settings.getTranscriptionMinDuration (0.04f),
                                                   settings.getTranscriptionNoteRangePreset (2),
                                                   settings.getTranscriptionNoteRangeMin (12),
                                                   settings.getTranscriptionNoteRangeMax (120),
                                                   settings.getTranscriptionScaleQuantize (1)));
}

void TranscriptionParameters::store (const TranscriptionOptions& options) noexcept
{
    noteSensitivity.exchange (options.noteSensitivity);
    splitSensitivity.exchange (options.splitSensitivity);
    minNoteLength.exchange (options.minNoteLength);
    noteRangeLow.exchange (options.noteRangeLow);
    noteRangeHigh.exchange (options.noteRangeHigh);
    scaleQuantize.exchange (options.scaleQuantize);
    if (options.scaleQuantize)
    {
        scaleRoot.exchange (options.scaleRoot);
        scaleMode.exchange (options.scaleMode);
    }
}

TranscriptionOptions TranscriptionParameters::load() const noexcept
{
    TranscriptionOptions options;
    options.noteSensitivity = noteSensitivity.load();
    options.splitSensitivity = splitSensitivity.load();
    options.minNoteLength = minNoteLength.load();
    options.noteRangeLow = noteRangeLow.load();
    options.noteRangeHigh = noteRangeHigh.load();
    options.scaleQuantize = scaleQuantize.load();
    options.scaleRoot = scaleRoot.load();
    options.scaleMode = scaleMode.load();
    return options;
}
