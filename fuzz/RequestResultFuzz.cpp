// The result files of a request as the request runner loads them: an algorithm hands back up to
// four files of any content (several overlapping tracks, any division, far events), at any host
// tempo, rate and loop length a project may hold; each becomes a generation trimmed to the loop.
// Input layout: host tempo, sample rate, recording tempo and loop seconds (8 bytes each), one
// byte for the number of results, then each result as a 16-bit length and its bytes (the last
// takes the rest).
#include "FuzzSupport.h"

#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/toolkit/MidiByteRules.h"
#include "core/engines/AlgorithmRequestRunner.h"
#include "core/engines/GenerationManager.h"
#include "core/engines/RecordingEngine.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int maximumResults = 4;
constexpr int requestDeadlineMs = 60000;

/** Hands back the result files the input of the moment holds. */
class ResultFileAlgorithm : public BaseAlgorithm
{
public:
    juce::String getName() const override { return "fuzzresults"; }
    juce::String getDisplayName() const override { return getName(); }
    juce::String getFileTag() const override { return "fuzz"; }
    juce::String getInfoText() const override { return {}; }
    int getExpectedVariantCount() const override { return 1; }

    std::vector<Result> process (const juce::File&, const juce::File& outputDir, const Parameters&, int) override
    {
        std::vector<Result> results;

        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto file = outputDir.getChildFile ("fuzz-result-" + juce::String ((int) i) + ".mid");
            orvantis::fuzz::writeFile (file, files[i].getData(), files[i].getSize());
            results.push_back ({ file.getFullPathName(), "V" + juce::String ((int) i + 1), true, {} });
        }

        return results;
    }

    std::vector<juce::MemoryBlock> files;
};

/** A processor's worth of members for the runner. */
struct Processor
{
    std::unique_ptr<AlgorithmManager> algorithms = std::make_unique<AlgorithmManager>();
    GenerationManager generations;
    RecordingEngine recording;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> hostTempo { 120.0 };
    std::unique_ptr<AlgorithmRequestRunner> runner;
};

Processor* processor = nullptr;
ResultFileAlgorithm* resultFiles = nullptr;

double readDouble (orvantis::fuzz::InputReader& in)
{
    const auto bytes = in.block (8);
    double value = 0.0;
    if (bytes.getSize() > 0)
        std::memcpy (&value, bytes.getData(), bytes.getSize());
    return value;
}

juce::MidiBuffer oneNote()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 22050);
    return midi;
}

/** The cut the runner promises: with a loop of a sample or more, nothing after its end at the
    rate it read with (a shorter loop leaves the result uncut, as trimMidiBufferToDuration does). */
void checkGeneration (const Generation& generation)
{
    if (! MidiByteRules::allWellFormed (generation.midi))
        orvantis::fuzz::fail ("a loaded result gave a malformed MIDI message");

    const auto loopEnd = std::llround (generation.loopEndTime * generation.sampleRateHz);
    if (generation.loopEndTime > 0.0 && loopEnd >= 1 && ! generation.midi.isEmpty())
    {
        if (generation.midi.getLastEventTime() > loopEnd)
            orvantis::fuzz::fail ("a loaded result reaches beyond the loop it was trimmed to");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    juce::MessageManager::getInstance();

    processor = new Processor();
    auto algorithm = std::make_unique<ResultFileAlgorithm>();
    resultFiles = algorithm.get();
    processor->algorithms->algorithms.emplace (algorithm->getName(), std::move (algorithm));
    processor->runner = std::make_unique<AlgorithmRequestRunner> (processor->algorithms, processor->generations, processor->recording,
                                                                  processor->sampleRate, processor->hostTempo);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::InputReader in (data, size);

    processor->hostTempo = readDouble (in);
    processor->sampleRate = readDouble (in);
    processor->recording.tempo = readDouble (in);
    const auto loopSeconds = readDouble (in);

    const auto count = 1 + in.byte() % maximumResults;
    resultFiles->files.clear();
    for (int i = 0; i < count; ++i)
        resultFiles->files.push_back (i + 1 < count ? in.block (in.word()) : in.rest());

    auto* params = new juce::DynamicObject();
    params->setProperty ("loopDurationSeconds", loopSeconds);

    bool done = false;
    juce::Array<Generation> delivered;
    processor->runner->executeAlgorithmsAsync (oneNote(), { "fuzzresults" }, juce::var (params), [&] (juce::Array<Generation> list)
    {
        delivered = std::move (list);
        done = true;
    });

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestDeadlineMs;
    while (! done && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    if (! done)
        orvantis::fuzz::fail ("a request on these result files never completed");

    for (const auto& generation : delivered)
        checkGeneration (generation);

    juce::File (AlgorithmRequestRunner::getResultFolder()).deleteRecursively();
    return 0;
}
