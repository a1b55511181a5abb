#pragma once

#include "core/engines/Generation.h"

#include <juce_core/juce_core.h>

/** What an expanded generation row's info box says: the algorithm, the notes with their range
    and the length in bars, and a few parameters of the algorithm or of the language model.

    The counts are taken when the row binds a generation; the lines are made from the generation
    as it is when they are asked for. */
class GenerationRowInfo
{
public:
    /** Counts the generation's notes and the length that plays. */
    void take (const Generation&);

    /** The info box's lines as label, value, label, value... */
    juce::StringArray linesFor (const Generation&) const;

    /** A name or parameter as a row shows it: without control characters and within a bound
        (they come from algorithms, language-model answers and restored projects). */
    static juce::String shown (const juce::String& text);

private:
    int noteCount = 0;
    double durationSeconds = 0.0;
    int lowestNote = 127;
    int highestNote = 0;
};
