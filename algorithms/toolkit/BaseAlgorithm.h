#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The interface of every MIDI algorithm: it reads one standard MIDI file and writes each of its
    results as a standard MIDI file into a folder.

    An implementation never throws to its caller; whatever goes wrong is reported in a failed
    Result. The request runner calls only getFileTag() and process(); the other getters describe
    the algorithm to the user interface.
*/
class BaseAlgorithm
{
public:
    /** The settings of one run. */
    struct Parameters
    {
        /** The request's parameter object: named properties, any of which may arrive as text.
            Copying shares the object, so all runs of one request see the same settings. */
        juce::var values;

        /** The run seed; 0 asks the algorithm to derive one from the clock. */
        juce::uint64 seed = 0;
    };

    /** One output of a run. */
    struct Result
    {
        juce::String outputFile;   ///< full path of the MIDI file written; empty when none was
        juce::String variantLabel; ///< a short label of the variant
        bool success = false;
        juce::String errorMessage; ///< why the variant failed; empty on success
    };

    virtual ~BaseAlgorithm() = default;

    /** The algorithm id, the key under which it is registered. */
    virtual juce::String getName() const = 0;
    virtual juce::String getDisplayName() const = 0;
    /** Written into the names of the result files (and hashed into the run seed). */
    virtual juce::String getFileTag() const = 0;
    /** A one-sentence description. */
    virtual juce::String getInfoText() const = 0;
    /** How many results one run normally yields. */
    virtual int getExpectedVariantCount() const = 0;
    /** True when the algorithm reads settings from the parameter object. */
    virtual bool requiresParameters() const { return false; }

    /** Runs the algorithm on `inputMidiFile` and writes every result into `outputDir` (an existing
        folder) under a name from createOutputFile(). Returns one Result per variant attempted, in
        the order produced. Runs on one object must not overlap (see AlgorithmManager::runLock).

        Read the input with AlgorithmFileIO::read(): it refuses a file longer than
        AlgorithmFileIO::maximumInputBars with AlgorithmFileIO::inputTooLongMessage(), which the
        algorithm returns as its failed result, so no input can make a run cost seconds or
        gigabytes. Times taken from the parameters (chord spans) stay within the same span
        (AlgorithmFileIO::exceedsInputSpan()). The fuzz target AlgorithmFuzz runs every
        registered algorithm on hostile files and parameter text. */
    virtual std::vector<Result> process (const juce::File& inputMidiFile,
                                         const juce::File& outputDir,
                                         const Parameters& params,
                                         int variationCount) = 0;

    /** Names a new result file in `outputDir`:
        base_tag[_suffix]_yyyymmdd_hhmmss_rand.ext, where base is the input name before its last
        "." (at most 20 characters, only A-Z, a-z, 0-9, "_" and "-"; "output" when nothing is
        left), rand up to four lower-case hex digits of a random draw and ext the input name's
        extension (".mid" when it has none). A taken name gets "_2" to "_9" before the extension.

        The file is created empty and exclusively, so a name is never handed out twice, not even
        to two request threads at once; when "_9" is taken too, a fresh random part is drawn.
        The caller overwrites the file (replace it or truncate it first, never append). When the
        folder cannot be written, a name that does not exist is still returned and the caller's
        write reports the failure.
    */
    static juce::File createOutputFile (const juce::File& outputDir,
                                        const juce::String& inputFileName,
                                        const juce::String& fileTag,
                                        const juce::String& suffix);
};
