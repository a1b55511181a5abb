#pragma once

/** Where the acid line moves a pitch, by its interval above the chord root, so that every note
    lies on the root's minor pentatonic. */
struct AcidPentatonicSnap
{
    /** The snapped interval for an interval of 0 to 11 semitones. */
    static int snap (int interval) noexcept;
};
