/*
 * Replaces the MIDI of an existing generation along one of two paths. regenerate() makes a
 * from-scratch clip synchronously with makeFromScratch() and writes it at once; for other results
 * it checks the algorithm and the take, sends a request with the output of buildParameters() and
 * lets the completion call applyResult(). Between sending and completion only the generation's id
 * is kept, and the generation is looked up again by it. The shared counter holds the number of
 * running requests and, through a weak pointer, also tells a completion whether this object still
 * exists.
 */
#include "ui/algorithms/RegenerateInPlace.h"

#include "algorithms/common/MusicGenre.h"
#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/ChordMarkovLibrary.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"
#include "algorithms/registry/AlgorithmManager.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/AlgorithmRequestParameters.h"

namespace
{
juce::String shortId (const juce::String& generationId)
{
    return generationId.substring (0, 8);
}

juce::String textOf (const juce::DynamicObject& settings, const char* key)
{
    return settings.getProperty (key).toString();
}

int integerOf (const juce::DynamicObject& settings, const char* key)
{
    const auto value = settings.getProperty (key);
    // A missing key yields a void value and reads as 0, so settings without "keyIndex" use key
    // index 0.
    return value.isVoid() ? 0 : (int) value;
}

double positiveOr (double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}
} // namespace

juce::String RegenerateInPlace::cannotRegenerateMessage (const juce::String& algorithmId)
{
    const auto maker = algorithmId.isEmpty() ? juce::String ("no algorithm") : "\"" + algorithmId + "\"";
    return "This result was made by " + maker + ", which cannot be run again, so it cannot be regenerated.";
}

RegenerateInPlace::RegenerateInPlace (OrvantisAudioProcessor& p, GenerateRequestDispatcher::RequestSender s, AlertPresenter a)
    : processor (p),
      sender (std::move (s)),
      showAlert (std::move (a)),
      running (std::make_shared<int> (0))
{
}

RegenerateInPlace::~RegenerateInPlace() = default;

bool RegenerateInPlace::isFromScratch (const juce::String& algorithmId)
{
    return algorithmId == "melody-pattern" || algorithmId == "chord-markov";
}

int RegenerateInPlace::getNumRunning() const noexcept
{
    return *running;
}

juce::var RegenerateInPlace::buildParameters (const juce::var& storedParameters, const AlgorithmInput& input)
{
    // Copied into a new object because a var only refers to its DynamicObject: writing into the
    // stored one would change the generation's own parameters before any result has arrived.
    // Stored parameters that are not an object contribute no keys.
    auto object = std::make_unique<juce::DynamicObject>();
    if (auto* stored = storedParameters.getDynamicObject())
        for (const auto& property : stored->getProperties())
            object->setProperty (property.name, property.value);

    // Written after the copy so that the current loop length and chords win over the stored ones.
    object->setProperty ("loopDurationSeconds", input.getLoopLengthSeconds());
    AlgorithmRequestParameters::writeChords (*object, input);
    return juce::var (object.release());
}

bool RegenerateInPlace::applyResult (GenerationManager& manager, const juce::String& generationId, const Generation& result)
{
    auto* generation = manager.findGeneration (generationId);
    if (generation == nullptr)
        return false;

    // The new MIDI's loop region, tempo and rate describe it together; the listeners hear of
    // the change through updateGenerationMidi, so these go in first.
    generation->loopStartTime = result.loopStartTime;
    generation->sampleRateHz = result.getEffectiveSampleRate();
    // A negative loop end goes in as 0, so this call does not pass the -1.0 that the from-scratch
    // path uses.
    manager.updateGenerationMidi (generationId, result.midi, result.getEffectiveTempo(), std::max (0.0, result.loopEndTime));
    return true;
}

juce::MidiBuffer RegenerateInPlace::makeFromScratch (const juce::String& algorithmId, const juce::var& storedSettings, double tempo,
                                                     double sampleRate, juce::Random& random)
{
    const auto* settings = storedSettings.getDynamicObject();
    if (settings == nullptr)
        return {};

    if (algorithmId == "melody-pattern")
    {
        // Phrasing is the one setting with a default of its own; other missing texts are handed on
        // empty and missing numbers as 0.
        const auto phrasing = settings->hasProperty ("phrasing") ? textOf (*settings, "phrasing") : juce::String ("None/Legato");
        return MelodyFromScratchGenerator::generate (integerOf (*settings, "keyIndex"), textOf (*settings, "mode"),
                                                     textOf (*settings, "noteLength"), phrasing, integerOf (*settings, "numBars"), tempo,
                                                     sampleRate, random);
    }

    if (algorithmId == "chord-markov")
    {
        // The genre is handed on twice, as the parsed value and as the stored text.
        const auto genreName = textOf (*settings, "genre");
        return ChordFromScratchGenerator::generate (
            integerOf (*settings, "keyIndex"), ChordMarkovLibrary::modeFromString (textOf (*settings, "mode")),
            MusicGenre::genreFromString (genreName), ChordMarkovLibrary::moodFromString (textOf (*settings, "mood")),
            integerOf (*settings, "numBars"), textOf (*settings, "rhythm"), textOf (*settings, "complexity"), tempo, sampleRate, random,
            genreName, false);
    }

    return {};
}

void RegenerateInPlace::regenerate (const juce::String& algorithmId, const juce::String& generationId, const AlgorithmInput& input)
{
    auto& manager = processor.getGenerationManager();
    const auto* generation = manager.findGeneration (generationId);
    if (generation == nullptr)
        return;

    const auto recordState = processor.getRecordState();
    // Both conditions must hold. A from-scratch id whose stored parameters are not an object takes
    // the request path below, where an unregistered id ends in the alert.
    const bool fromScratch = isFromScratch (algorithmId) && generation->parameters.isObject();

    if (fromScratch)
    {
        // A from-scratch result needs no take; it only waits for a running recording to end.
        if (recordState == RecordState::Recording || generation->parameters.getDynamicObject() == nullptr)
            return;

        OVLogger::getInstance()->logInfo ("Regenerate in-place: " + algorithmId + " id=" + shortId (generationId));

        // The fallbacks are tried in order: the generation's own tempo, then the host's, then 120.
        // A stored 0 with a host at 98 gives 98, and the sample rate follows the same pattern down
        // to 44100.
        const auto tempo = positiveOr (generation->generationTempo, positiveOr (processor.getHostTempo(), 120.0));
        const auto sampleRate = positiveOr (generation->sampleRateHz, positiveOr (processor.getCurrentSampleRate(), 44100.0));

        juce::Random random;
        random.setSeedRandomly();
        const auto midi = makeFromScratch (algorithmId, generation->parameters, tempo, sampleRate, random);
        // An empty clip leaves the generation's present MIDI in place.
        if (midi.getNumEvents() == 0)
            return;

        manager.updateGenerationMidi (generationId, midi, tempo, -1.0);
        OVLogger::getInstance()->logInfo ("FromScratch regen complete: " + shortId (generationId));
        return;
    }

    if (processor.getAlgorithmManager().find (algorithmId) == nullptr)
    {
        // A result made outside the registered algorithms (a ChordFit mapping, a pass-through)
        // has no algorithm to run again.
        OVLogger::getInstance()->logInfo ("Regenerate in-place: no algorithm " + algorithmId + " id=" + shortId (generationId));
        if (showAlert)
            showAlert ("Cannot Regenerate", cannotRegenerateMessage (algorithmId));
        return;
    }

    // Stricter than the from-scratch path, which is held back only by Recording: here every state
    // other than Stopped is refused, since the request works on the recorded take.
    if (! input.hasPianoRoll || recordState != RecordState::Stopped)
    {
        if (showAlert)
            showAlert ("No Recording", "Please record some MIDI first.");
        return;
    }

    OVLogger::getInstance()->logInfo ("Regenerate in-place: " + algorithmId + " id=" + shortId (generationId));

    const auto params = buildParameters (generation->parameters, input);
    // Raised before sending, so a completion that arrives inside the sender call brings the count
    // back to where it was instead of below zero.
    ++*running;

    // The lambda captures no `this`. It uses the processor pointer only after the lock has shown
    // that this object still exists, so the processor has to outlive this object.
    std::weak_ptr<int> alive = running;
    auto* owner = &processor;
    sender (input.loopMidi, juce::StringArray (algorithmId), params,
            [alive, owner, generationId] (juce::Array<Generation> results)
            {
                const auto counter = alive.lock();
                if (counter == nullptr)
                    return;

                // Lowered before the check for results, so a request that returned nothing does
                // not stay counted as running.
                --*counter;
                if (results.isEmpty())
                    return;

                // One row takes one clip: only the first result is used and further ones are
                // dropped. If the row was deleted in the meantime, applyResult() returns false and
                // nothing is logged.
                if (applyResult (owner->getGenerationManager(), generationId, results.getReference (0)))
                    OVLogger::getInstance()->logInfo ("Regen complete: updated " + shortId (generationId));
            });
}
