#pragma once

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

/** How the algorithms run one variant: the input file is read, every track
    is rewritten (or kept), the result file is written, and whatever goes wrong becomes a failed
    Result carrying the variant's label. Each algorithm supplies only its own track rewrite and
    its own wording of the failures. */
class VariantRunner
{
public:
    VariantRunner() = delete;

    /** How one algorithm words a variant that throws. */
    struct ExceptionWording
    {
        juce::String messagePrefix;   ///< put before the exception's text in the error message
        juce::String logPrefix;       ///< starts the debug line logged with the message; empty logs nothing
    };

    /** How one algorithm writes its result file. */
    struct WriteWording
    {
        juce::String openFailureMessage; ///< the error when the result file cannot be opened

        /** When the result file cannot be opened, the failed Result still names it. (A write
            that fails part way removes its file, so that Result never names one.) */
        bool namesFileWhenOpenFails = false;
    };

    /** The rewritten form of the track at `trackIndex` (timed at `ticksPerQuarter`, never empty),
        or nothing to copy the track into the result unchanged. */
    using TrackRewrite = std::function<std::optional<juce::MidiMessageSequence> (const juce::MidiMessageSequence& track,
                                                                                   int trackIndex,
                                                                                   int ticksPerQuarter)>;

    /** One variant of a run: its index (from 0) and its own generator. */
    using VariantRun = std::function<BaseAlgorithm::Result (int index, MidiAlgorithms::RandomGenerator& random)>;

    /** The results of `variationCount` variants (none for a count of 0 or less), in order, for
        an algorithm that never reads the request's seed: variant i draws from a generator seeded
        from the clock (read afresh for each), the input's path and `fileTag`, XOR i * 0x9E3779B9. */
    static std::vector<BaseAlgorithm::Result> runClockSeededVariants (const juce::File& inputMidiFile,
                                                                      const juce::String& fileTag,
                                                                      int variationCount,
                                                                      const VariantRun& runVariant);

    /** Told about the input file once it has been read, before the first track is rewritten. */
    using InputObserver = std::function<void (const AlgorithmFileIO::Input& input)>;

    /** `runVariant`'s Result, or, when it throws a std::exception, a failed Result labelled
        `variantLabel` whose message is the prefix and the exception's text. */
    static BaseAlgorithm::Result guarded (const juce::String& variantLabel,
                                          const ExceptionWording& wording,
                                          const std::function<BaseAlgorithm::Result()>& runVariant);

    /** Reads `inputMidiFile`, passes each of its non-empty tracks through `rewrite` (an empty
        track stays empty) and writes the tracks into a new file of `outputDir` named with
        `fileTag` and `variantLabel`. The Result carries `variantLabel`; it fails with the reading
        error, or with the writing error and no file left behind. `onRead`, when given, sees the
        input file once it has been read. */
    static BaseAlgorithm::Result rewriteTracks (const juce::File& inputMidiFile,
                                                const juce::File& outputDir,
                                                const juce::String& fileTag,
                                                const juce::String& variantLabel,
                                                const WriteWording& wording,
                                                const TrackRewrite& rewrite,
                                                const InputObserver& onRead = {});
};
