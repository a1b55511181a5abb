/*
 * Freezes a click's choices, loop and tempos into the parameter object for the arranger, and keeps
 * the bar count, structure and tempo that the completion needs. The bar count is worked out first,
 * since both the parameters and the status text use it.
 */
#include "ui/quick/BandRequest.h"

#include "core/engines/BandTrackRegeneration.h"
#include "ui/algorithms/AlgorithmRequestParameters.h"

#include <cmath>

juce::String BandRequest::getRunningStatus() const
{
    return "Generating " + juce::String (getTotalBars()) + "-bar arrangement" + (isSong ? " (10 sub-phases)..." : "...");
}

int BandRequest::barsIn (double seconds, double tempo) noexcept
{
    // 8 s at 120 BPM give 8 * 120 / 240 = 4 bars. The upper limit below is a tenth of the largest
    // int, so getTotalBars cannot overflow for a song.
    const auto bars = seconds * tempo / 240.0;
    if (! std::isfinite (bars) || ! (tempo > 0.0))
        return 1;

    // The default rounding mode rounds halves to even.
    return (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max() / songPhases, std::nearbyint (bars));
}

BandRequest BandRequest::build (const Choices& choices, const AlgorithmInput& input, double recordingTempo, double hostTempo)
{
    BandRequest request;
    request.recordingTempo = recordingTempo;
    request.isSong = choices.structure == 1;
    request.numBars = barsIn (input.getLoopLengthSeconds(), recordingTempo);

    const auto loopSeconds = input.getLoopLengthSeconds();
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("inputType", juce::String (choices.inputType != 0 ? "Melody" : "Chords"));
    object->setProperty ("genre", choices.genre);
    object->setProperty ("chordTempo", AlgorithmInput::chordTempoFor (input.tempo, recordingTempo, hostTempo));
    object->setProperty ("numBars", request.numBars);
    object->setProperty ("structure", juce::String (request.isSong ? "Song" : "Loop"));
    // A song covers ten phases, so a loop of 8 s is sent as 80 s, while numBars stays that of one
    // loop.
    object->setProperty ("loopDurationSeconds", request.isSong ? loopSeconds * songPhases : loopSeconds);
    object->setProperty ("energy", choices.energy);
    object->setProperty ("chordPattern", choices.chordPattern);
    object->setProperty ("bassPattern", choices.bassPattern);

    // The key is left out when no chord lies in the loop.
    auto chords = AlgorithmRequestParameters::clipChordsToLoop (input);
    if (! chords.isEmpty())
        object->setProperty ("precomputedChords", juce::var (std::move (chords)));

    // Where the input was cut from the take, so a track can be made again from the same input.
    object->setProperty (BandTrackRegeneration::loopStartKey, input.loopStart);
    object->setProperty (BandTrackRegeneration::loopEndKey, input.loopEnd);

    // The var takes over the object by reference counting, so the unique_ptr must give it up.
    request.parameters = juce::var (object.release());
    return request;
}
