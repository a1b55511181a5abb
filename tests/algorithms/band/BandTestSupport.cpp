/*
 * Builds input files, reads back result files and puts a recording layer between the arranger and
 * its generators. The arranger asks subAlgorithm for a part and gets a Recorder, which notes the
 * call and then runs the test's script or, without one, the real generator. The script is looked
 * up at each run, so a test may replace it after constructing the arranger.
 */
#include "BandTestSupport.h"

#include "helpers/ScriptedAlgorithm.h"
#include "helpers/TestHome.h"

namespace orvantis::test::band
{
juce::File melodyInput (const juce::String& name)
{
    std::vector<FixtureNote> notes;
    const int figure[] = { 64, 67, 69, 67, 64, 62, 60, 62 };

    // Odd bars sit two semitones higher, so bar 0 starts on 64, bar 1 on 66 and bar 2 on 64 again.
    for (int bar = 0; bar < 4; ++bar)
        for (int k = 0; k < 8; ++k)
            notes.push_back ({ figure[k] + (bar % 2 == 1 ? 2 : 0), bar * 4.0 + k * 0.5, 0.5, 90 });

    return writeInput (notes, name);
}

std::vector<MidiAlgorithms::NoteEvent> notesIn (const juce::String& path)
{
    auto notes = ArrangerAlgorithm::loadMidiFileEvents (path).notes;
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });
    return notes;
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

//==============================================================================
class RecordingArranger::Recorder : public BaseAlgorithm
{
public:
    Recorder (RecordingArranger& ownerToUse, Part partToUse, BaseAlgorithm& realToUse)
        : owner (ownerToUse),
          part (partToUse),
          real (realToUse)
    {
    }

    juce::String getName() const override { return real.getName(); }
    juce::String getDisplayName() const override { return real.getDisplayName(); }
    juce::String getFileTag() const override { return real.getFileTag(); }
    juce::String getInfoText() const override { return real.getInfoText(); }
    int getExpectedVariantCount() const override { return 1; }

    std::vector<Result> process (const juce::File& input, const juce::File& outputDir, const Parameters& params,
                                 int variationCount) override
    {
        // Noted before the run, so failing runs count too. A juce::var shares its object when
        // copied, so recorded values stay apart only if every sub-run gets an object of its own.
        owner.calls.push_back ({ part, input, params.values, params.seed });
        const auto script = owner.scripts.find (part);

        if (script != owner.scripts.end())
            return script->second (input, outputDir, params);

        return real.process (input, outputDir, params, variationCount);
    }

private:
    RecordingArranger& owner;
    Part part;
    BaseAlgorithm& real;
};

// Defined here, where Recorder is complete; the unique_ptr in the header can't destroy a type that
// is only declared.
RecordingArranger::RecordingArranger() = default;
RecordingArranger::~RecordingArranger() = default;

BaseAlgorithm& RecordingArranger::subAlgorithm (Part part)
{
    auto& recorder = recorders[part];

    // The qualified call reaches the base class's generator; without the qualifier it would come
    // back to this override and recurse without end.
    if (recorder == nullptr)
        recorder = std::make_unique<Recorder> (*this, part, ArrangerAlgorithm::subAlgorithm (part));

    return *recorder;
}

std::vector<RecordingArranger::Call> RecordingArranger::callsOf (Part part) const
{
    std::vector<Call> found;

    for (const auto& call : calls)
        if (call.part == part)
            found.push_back (call);

    return found;
}

RecordingArranger::Script RecordingArranger::writes (std::vector<double> startBeats, int pitch)
{
    // Captured by value, because the script outlives the arguments of this call.
    return [startBeats, pitch] (const juce::File& source, const juce::File& outputDir, const Parameters&)
    {
        std::vector<FixtureNote> notes;

        for (auto beat : startBeats)
            notes.push_back ({ pitch, beat, 1.0, 100 });

        return std::vector<Result> { ScriptedAlgorithm::writeResult (source, outputDir, "Scripted", "1", notes) };
    };
}

RecordingArranger::Script RecordingArranger::fails (const juce::String& message)
{
    return [message] (const juce::File&, const juce::File&, const Parameters&)
    { return std::vector<Result> { ScriptedAlgorithm::failedResult ({}, message) }; };
}
} // namespace orvantis::test::band
