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

    /** Scale snapping as a combined scale code gives it (the settings' "scaleQuantize" and the
        master panel's scale selector use the same codes): 1 or less is off; 2 + 2 x root is the
        major scale on that root, 3 + 2 x root the minor one, roots in semitones from C, at most B. */
    struct Scale
    {
        bool on = false;
        int root = 0;
        int mode = 0;
    };
    static Scale scaleFromCode (int scaleCode) noexcept;
};
