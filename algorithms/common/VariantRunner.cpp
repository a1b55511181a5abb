/*
 * Runs variants one after another and carries a MIDI file from input to result.
 * runClockSeededVariants gives each call a generator of its own and gathers the Results, guarded
 * turns a thrown std::exception into a Result, and rewriteTracks reads, rewrites and writes. The
 * three do not call each other: rewriteTracks catches nothing itself, so a rewrite that may throw
 * needs guarded around it.
 */
#include "algorithms/common/VariantRunner.h"

#include "settings/OVLogger.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"

#include <exception>

std::vector<BaseAlgorithm::Result> VariantRunner::runClockSeededVariants (const juce::File& inputMidiFile,
                                                                             const juce::String& fileTag,
                                                                             int variationCount,
                                                                             const VariantRun& runVariant)
{
    std::vector<BaseAlgorithm::Result> results;

    for (int i = 0; i < variationCount; ++i)
    {
        const auto runSeed = MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), fileTag);
        // The index separates variants even when two of them read the same clock value. The
        // generator lives for one pass only, so runVariant must not keep the reference.
        MidiAlgorithms::RandomGenerator random (MidiAlgorithms::variantSeed32 (runSeed, (juce::uint64) i));
        results.push_back (runVariant (i, random));
    }

    return results;
}

BaseAlgorithm::Result VariantRunner::guarded (const juce::String& variantLabel,
                                                  const ExceptionWording& wording,
                                                  const std::function<BaseAlgorithm::Result()>& runVariant)
{
    try
    {
        return runVariant();
    }
    catch (const std::exception& e)
    {
        // Exceptions of other types pass through to the caller.
        BaseAlgorithm::Result result;
        result.variantLabel = variantLabel;
        result.errorMessage = wording.messagePrefix + juce::String (e.what());

        if (wording.logPrefix.isNotEmpty())
            OVLogger::getInstance()->logDebug (wording.logPrefix + result.errorMessage);

        return result;
    }
}

BaseAlgorithm::Result VariantRunner::rewriteTracks (const juce::File& inputMidiFile,
                                                        const juce::File& outputDir,
                                                        const juce::String& fileTag,
                                                        const juce::String& variantLabel,
                                                        const WriteWording& wording,
                                                        const TrackRewrite& rewrite,
                                                        const InputObserver& onRead)
{
    BaseAlgorithm::Result result;
    result.variantLabel = variantLabel;

    const auto input = AlgorithmFileIO::read (inputMidiFile);

    if (! input.wasRead())
    {
        result.errorMessage = input.error;
        return result;
    }

    // An empty std::function throws when called, so the optional observer is tested first.
    if (onRead)
        onRead (input);

    auto output = AlgorithmFileIO::makeOutput (input);

    for (int trackIndex = 0; trackIndex < input.midi.getNumTracks(); ++trackIndex)
    {
        const auto* track = input.midi.getTrack (trackIndex);

        if (track == nullptr || track->getNumEvents() == 0)
        {
            // Each input track adds exactly one track to the output, so skipping this one would
            // shift those after it.
            output.addTrack (juce::MidiMessageSequence());
            continue;
        }

        // Tests whether a sequence was returned, not whether it holds events: an empty one still
        // replaces the track.
        if (const auto rewritten = rewrite (*track, trackIndex, input.ticksPerQuarter))
            output.addTrack (*rewritten);
        else
            output.addTrack (*track);
    }

    // Reached only after every track is rewritten, so an exception from rewrite leaves no
    // half-written result.
    const auto file = BaseAlgorithm::createOutputFile (outputDir, inputMidiFile.getFileName(), fileTag, variantLabel);
    const auto error = AlgorithmFileIO::write (output, file, wording.openFailureMessage);

    if (error.isNotEmpty())
    {
        result.errorMessage = error;

        // Comparing the text tells a failure to open from a later write failure, so
        // openFailureMessage must differ from the other errors that write returns.
        if (wording.namesFileWhenOpenFails && error == wording.openFailureMessage)
            result.outputFile = file.getFullPathName();

        return result;
    }

    result.outputFile = file.getFullPathName();
    result.success = true;
    return result;
}
