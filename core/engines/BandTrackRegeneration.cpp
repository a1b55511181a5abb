/*
 * Cuts an arrangement's input out of a longer take and runs the arranger again for one track.
 * inputFromTake() and inputSecondsOf() derive the input and its length from the same stored
 * parameters, and a caller puts both into a Request. run() then writes the input file, has the
 * arranger write into a fresh folder, reads the result into memory and removes the files. Each
 * failing step ends the run with its own Failure value.
 */
#include "core/engines/BandTrackRegeneration.h"

#include "algorithms/band/ArrangerAlgorithm.h"
#include "core/engines/TimingLimits.h"
#include "platform/PrivateFolder.h"

#include <cmath>
#include <optional>

namespace
{
// A note that starts just before the loop start belongs to the loop, as the piano roll reads it.
constexpr double loopStartTolerance = 0.0001;

// Zero, negative, infinite and NaN values all fail, so callers can divide by a value that passes.
bool isUsable (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}

std::optional<double> numberAt (const juce::var& parameters, const char* key)
{
    const auto* object = parameters.getDynamicObject();
    if (object == nullptr || ! object->hasProperty (key))
        return std::nullopt;

    // The type is checked because a juce::var converts text and booleans to numbers without
    // complaint: the string "abc" would read as 0.
    const auto value = object->getProperty (key);
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return std::nullopt;

    const auto number = (double) value;
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

/** The region the parameters name, or nothing when they name none that makes sense. */
std::optional<juce::Range<double>> loopRegionOf (const juce::var& parameters)
{
    const auto start = numberAt (parameters, BandTrackRegeneration::loopStartKey);
    const auto end = numberAt (parameters, BandTrackRegeneration::loopEndKey);
    // An empty region counts as none: start 4 and end 4 is refused, as is an end beyond the
    // longest phrase.
    if (! start || ! end || *start < 0.0 || *end <= *start || *end > TimingLimits::maximumPhraseSeconds)
        return std::nullopt;

    return juce::Range<double> (*start, *end);
}

int toSamples (double seconds, double sampleRate) noexcept
{
    // Fractions of a sample are dropped: 0.50001 s at 44100 is 22050.441 and gives 22050.
    return (int) (seconds * sampleRate);
}

/** A folder for one run's files: nothing another run writes can land in it. */
juce::File makeRunFolder()
{
    const auto parent = orvantis::platform::getPrivateTemporaryFolder ("orvantis-band");
    if (parent == juce::File())
        return {};

    // The random name keeps simultaneous runs for the same track apart. An empty File tells run()
    // that no folder could be made.
    const auto folder = parent.getChildFile ("track-" + juce::Uuid().toString());
    return folder.createDirectory().wasOk() && folder.isDirectory() ? folder : juce::File();
}
} // namespace

juce::MidiBuffer BandTrackRegeneration::inputFromTake (const juce::MidiBuffer& take, double sampleRate, const juce::var& parameters)
{
    const auto region = loopRegionOf (parameters);
    if (! region || ! isUsable (sampleRate))
        return take;

    juce::MidiMessageSequence notes;
    for (const auto metadata : take)
    {
        auto message = metadata.getMessage();
        message.setTimeStamp (metadata.samplePosition);
        if (message.isNoteOnOrOff())
            notes.addEvent (message);
    }
    // Links each note-on to its note-off, which noteOffObject gives below.
    notes.updateMatchedPairs();

    const auto startSample = region->getStart() * sampleRate;
    const auto loopSamples = toSamples (region->getLength(), sampleRate);
    // For a region of 2 to 4 s at 48000, startSample and loopSamples are both 96000 and earliest
    // is 95995.2. A note starting at 95996 is kept and moved from -4 to 0.
    const auto earliest = (region->getStart() - loopStartTolerance) * sampleRate;

    juce::MidiMessageSequence cut;
    for (int i = 0; i < notes.getNumEvents(); ++i)
    {
        const auto* event = notes.getEventPointer (i);
        if (! event->message.isNoteOn() || event->message.getTimeStamp() < earliest
            || event->message.getTimeStamp() >= region->getEnd() * sampleRate)
            continue;

        const auto on = juce::jmax (0, (int) (event->message.getTimeStamp() - startSample));
        // A note without a note-off is held to the region's end. In the 2 to 4 s example, a note
        // from 144000 to 200000 starts at 48000, and its end of 104000 is cut to 96000. The lower
        // limit keeps an end from falling before its start.
        const auto offTime = event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : region->getEnd() * sampleRate;
        const auto off = juce::jlimit (on, juce::jmax (on, loopSamples), (int) (offTime - startSample));

        cut.addEvent (juce::MidiMessage::noteOn (event->message.getChannel(), event->message.getNoteNumber(), event->message.getVelocity()),
                      on);
        cut.addEvent (juce::MidiMessage::noteOff (event->message.getChannel(), event->message.getNoteNumber(), (juce::uint8) 0), off);
    }
    cut.sort();

    juce::MidiBuffer input;
    for (const auto* event : cut)
        input.addEvent (event->message, (int) event->message.getTimeStamp());
    return input;
}

double BandTrackRegeneration::inputSecondsOf (const juce::var& parameters, const juce::MidiBuffer& input, double sampleRate)
{
    // A stored length of 0 or less is passed over and the next source is tried; a longer one than
    // the limit is capped, not refused.
    if (const auto stored = numberAt (parameters, "loopDurationSeconds"); stored && isUsable (*stored))
        return juce::jmin (*stored, TimingLimits::maximumPhraseSeconds);

    if (const auto region = loopRegionOf (parameters))
        return region->getLength();

    // The last event stands in for the loop's end, so silence after it is lost: an event at 88200
    // with a rate of 44100 gives 2 s.
    if (! input.isEmpty() && isUsable (sampleRate))
        return input.getLastEventTime() / sampleRate;

    return 0.0;
}

juce::uint64 BandTrackRegeneration::clockSeed()
{
    // The mask keeps the seed between 0 and 2147483647. Two calls within the same millisecond
    // return the same seed.
    return (juce::uint64) juce::Time::currentTimeMillis() & 0x7fffffffu;
}

BandTrackRegeneration::Outcome BandTrackRegeneration::run (const Request& request, juce::uint64 seed)
{
    Outcome outcome;
    // These fallbacks serve the reading of the new track; the input file is written with
    // request.timing as it was given.
    outcome.tempo = isUsable (request.timing.hostTempo) ? request.timing.hostTempo : 120.0;
    outcome.sampleRate = isUsable (request.timing.sampleRate) ? request.timing.sampleRate : 44100.0;

    const auto folder = makeRunFolder();
    // Without a run folder no input file is written, and the empty path leads to inputNotWritten
    // below.
    const auto inputPath = folder.isDirectory()
        ? AlgorithmMidiFiles::createTempMidiFile (request.input, request.inputSeconds, request.timing)
        : juce::String();
    // A juce::File expects an absolute path, so any other string becomes an empty File, which
    // doesn't exist as a file.
    const juce::File inputFile (juce::File::isAbsolutePath (inputPath) ? inputPath : juce::String());

    if (! inputFile.existsAsFile())
    {
        folder.deleteRecursively();
        outcome.failure = Failure::inputNotWritten;
        return outcome;
    }

    BaseAlgorithm::Parameters parameters;
    parameters.values = request.parameters;
    parameters.seed = seed;

    const auto result = ArrangerAlgorithm().processSingleTrack (inputFile, folder, parameters, request.trackName);
    // The input is deleted by itself because createTempMidiFile() isn't told about the run folder.
    // This comes before the result is tested, so a failed run removes it too.
    inputFile.deleteFile();

    if (! result.success)
    {
        folder.deleteRecursively();
        outcome.failure = Failure::arrangerFailed;
        return outcome;
    }

    // The track must be in memory before the folder is deleted. It is read at the tempo and rate
    // stored in the outcome, so a caller can interpret its sample times.
    auto loaded = AlgorithmMidiFiles::loadMidiFile (result.outputFile, outcome.tempo, outcome.sampleRate);
    folder.deleteRecursively();

    if (! loaded.ok)
    {
        outcome.failure = Failure::trackUnreadable;
        return outcome;
    }

    outcome.midi = std::move (loaded.midi);
    return outcome;
}
