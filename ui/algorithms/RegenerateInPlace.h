#pragma once

#include "core/engines/Generation.h"
#include "core/engines/RecordState.h"
#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/GenerateRequestDispatcher.h"

#include <functional>
#include <memory>

class GenerationManager;
class OrvantisAudioProcessor;

/** Runs a generation's algorithm again and puts the new MIDI in its place, so the row keeps its
    id, name, favourite mark and routing. From-scratch results ("melody-pattern", "chord-markov")
    are made again at once with their stored settings and a fresh seed; every other generation
    becomes one request on the master input's current loop region with its stored parameters,
    brought up to date with the current loop length and chords. Message thread only; a completion
    that arrives after this object is gone is dropped.
*/
class RegenerateInPlace
{
public:
    using AlertPresenter = std::function<void (const juce::String& title, const juce::String& message)>;

    RegenerateInPlace (OrvantisAudioProcessor& processor, GenerateRequestDispatcher::RequestSender sender, AlertPresenter showAlert);
    ~RegenerateInPlace();

    /** Regenerates `generationId`, made by `algorithmId`, from `input`. Without a take to work
        on (no input roll, no take, a recording running), or with no registered algorithm of that
        id to run again, the user is told and nothing changes. */
    void regenerate (const juce::String& algorithmId, const juce::String& generationId, const AlgorithmInput& input);

    /** True for the ids of the from-scratch generators. */
    static bool isFromScratch (const juce::String& algorithmId);

    /** The stored parameters with "loopDurationSeconds" and the chords of `input`. */
    static juce::var buildParameters (const juce::var& storedParameters, const AlgorithmInput& input);

    /** Replaces the generation's MIDI with `result`'s, with its loop bounds, tempo and rate;
        false when the id is gone. */
    static bool applyResult (GenerationManager& manager, const juce::String& generationId, const Generation& result);

    /** A from-scratch generator's clip made again from its stored settings (a property object);
        empty for another id or settings of another kind. */
    static juce::MidiBuffer makeFromScratch (const juce::String& algorithmId, const juce::var& storedSettings, double tempo,
                                             double sampleRate, juce::Random& random);

    /** The alert's message for a result whose algorithm is not one that can run again. */
    static juce::String cannotRegenerateMessage (const juce::String& algorithmId);

    /** Requests still running. */
    int getNumRunning() const noexcept;

private:
    OrvantisAudioProcessor& processor;
    GenerateRequestDispatcher::RequestSender sender;
    AlertPresenter showAlert;
    std::shared_ptr<int> running;

    JUCE_DECLARE_NON_COPYABLE (RegenerateInPlace)
};
