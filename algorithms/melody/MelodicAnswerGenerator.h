#pragma once

#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/melody/MelodyAnalysisTypes.h"

/** The "melodic_answer" strategy of Variation Y: the phrase answered by moving it a few scale
    degrees (against a rising line, with it otherwise), by transposing it a few semitones into
    the key, or by mirroring it around its first note. One output note per input note, in order,
    each on its own channel. Stateless. */
class MelodicAnswerGenerator
{
public:
    MelodicAnswerGenerator() = delete;

    /** The answer to `notes`; `intensity` is on the 0-100 scale. Unless `preserveRhythm`, onsets,
        lengths and velocities are loosened too. */
    static std::vector<MidiAlgorithms::NoteEvent> generateMelodicAnswer (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                        const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                        MidiAlgorithms::RandomGenerator& random,
                                                                        bool preserveRhythm,
                                                                        double intensity);

    /** `pitch` moved by `steps` degrees of `scale` on `root` (up when positive); a pitch off the
        scale starts from its nearest degree (the lower one on a tie). Steps of an octave or more
        move by as many octaves. Not limited to 0..127. */
    static int stepInScale (int pitch, int steps, const std::vector<int>& scale, int root);
};
