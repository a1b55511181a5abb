#pragma once

#include <juce_core/juce_core.h>

/** The constant tables of the bass-from-chord styles: the "pattern" texts, the variant labels and
    the Tamrix accent velocities. */
class BassStyleTable
{
public:
    BassStyleTable() = delete;

    static constexpr int styleCount = 7;

    /** The style a "pattern" text names, compared exactly; any other text (and "Root") gives 0. */
    static int styleForPattern (const juce::String& pattern);

    /** The text that alternates the two rolling styles across the variants. */
    static const char* alternatingRollingPattern() noexcept;

    /** The variant label (and file suffix) of a style; styles outside 0-6 get the Root label. */
    static juce::String labelFor (int style);

    /** The Tamrix accent velocity of a step, by step number modulo 4. */
    static int tamrixVelocity (int step) noexcept;
};
