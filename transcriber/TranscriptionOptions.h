#pragma once

/** The note options the audio-to-MIDI transcriber works with, as the processor keeps them.

    They come from the settings at start-up (see fromStoredValues) and later from the master
    panel's transcription controls.
*/
struct TranscriptionOptions
{
    float noteSensitivity = 0.7f;
    float splitSensitivity = 0.5f;
    float minNoteLength = 0.04f;
    int noteRangeLow = 12;
    int noteRangeHigh = 120;
    bool scaleQuantize = false;
    int scaleRoot = 0;
    int scaleMode = 0;

    /** The values as the settings store holds them (sensitivity in percent, a note-range preset,
        a combined scale code), limited to what the transcriber accepts. */
    static TranscriptionOptions fromStoredValues (int noteSensitivityPercent, float splitSensitivity, float minDuration,
                                                  int noteRangePreset, int noteRangeMin, int noteRangeMax, int scaleCode);
};
