/*
 * Carries the transcription options from the settings and the scale selector into atomics, and
 * back out as a plain copy. Stored values and scale codes pass through TranscriptionOptions first,
 * so limiting and decoding happen there. Both ways of writing end in storeScale, which alone
 * decides whether root and mode change.
 */
#include "transcriber/TranscriptionParameters.h"

#include "settings/SettingsManager.h"
#include "transcriber/NoteUtils.h"

void TranscriptionParameters::configureTranscription (SettingsManager& settings)
{
    // The arguments are the defaults, and they agree with the atomics' initial values: 70 percent
    // becomes 0.7, preset 2 gives notes 12 to 120, and scale code 1 leaves snapping off.
    store (TranscriptionOptions::fromStoredValues (
        settings.getTranscriptionNoteSensitivity (70), settings.getTranscriptionSplitSensitivity (0.5f),
        settings.getTranscriptionMinDuration (0.04f), settings.getTranscriptionNoteRangePreset (2),
        settings.getTranscriptionNoteRangeMin (12), settings.getTranscriptionNoteRangeMax (120),
        settings.getTranscriptionScaleQuantize (1)));
}

void TranscriptionParameters::store (const TranscriptionOptions& options) noexcept
{
    noteSensitivity.exchange (options.noteSensitivity);
    splitSensitivity.exchange (options.splitSensitivity);
    minNoteLength.exchange (options.minNoteLength);
    noteRangeLow.exchange (options.noteRangeLow);
    noteRangeHigh.exchange (options.noteRangeHigh);
    storeScale ({ options.scaleQuantize, options.scaleRoot, options.scaleMode });
}

void TranscriptionParameters::selectScale (int scaleCode) noexcept
{
    storeScale (TranscriptionOptions::scaleFromCode (scaleCode));
}

void TranscriptionParameters::storeScale (const TranscriptionOptions::Scale& scale) noexcept
{
    scaleQuantize.exchange (scale.on);
    // Off keeps the last scale: code 7 followed by code 1 leaves scaleQuantize false, with root 2
    // and mode 1 still stored.
    if (scale.on)
    {
        scaleRoot.exchange (scale.root);
        scaleMode.exchange (scale.mode);
    }
}

// Reads the fields one after another. Each read is atomic but the set is not, so a load that
// overlaps a store can return old and new values together.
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
