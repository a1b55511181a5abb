#pragma once

#include <juce_core/juce_core.h>

/** Which pitch each row of a piano roll shows: a range three semitones beyond the clip's
    notes (48 to 84 for none), top row highest, or folded to the used pitches only. The
    keyboard strip and the note area share one, so their rows stay level. */
class PianoRollRows
{
public:
    struct Layout
    {
        int rows = 0;
        float rowHeight = 0.0f;
    };

    /** The range around `usedPitches` (highest first, as PianoRollModel keeps them), which the
        folded rows show. */
    void fitTo (const juce::Array<int>& usedPitches);

    /** The range for no notes (the recording display starts from it); the folded rows stay. */
    void resetRange();

    void setFolded (bool shouldFold) noexcept { folded = shouldFold; }
    bool isFolded() const noexcept { return folded; }

    int getLowestPitch() const noexcept { return lowestPitch; }
    int getHighestPitch() const noexcept { return highestPitch; }

    /** The rows in `height` pixels. */
    Layout layout (float height) const;
    int pitchOfRow (int row) const;

    /** The row of a pitch as the note area draws it: -1 when it has none (folded away or above
        the range); a pitch below the range gets a row past the last one. */
    int rowOfPitch (int pitch) const;

    /** The note name with octave, middle C (60) being "C3". */
    static juce::String noteName (int pitch);
    static bool isBlackKey (int pitch);

private:
    juce::Array<int> usedPitches;
    int lowestPitch = 48;
    int highestPitch = 84;
    bool folded = false;
};
