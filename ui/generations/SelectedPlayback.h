#pragma once

#include "core/engines/Generation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

class OrvantisAudioProcessor;

/** Play Selected: every ticked generation, all at once and in step. The generations routed to
    one destination are merged into one buffer, and every buffer loops over one common window,
    the longest loop of the selection, each loop tiled to fill it. */
class SelectedPlayback
{
public:
    SelectedPlayback() = delete;

    using Stream = std::pair<juce::MidiBuffer, int>;

    /** What one press hands to the processor. */
    struct Plan
    {
        std::vector<Stream> streams;   ///< one per destination, slot -1 (own output) first, then ascending
        double tempo = 120.0;
        double windowSeconds = 0.0;
        int selectedCount = 0;         ///< ticked generations, skipped ones included
        bool valid = false;            ///< false: nothing ticked, or no loop to play
    };

    /** A generation's loop in seconds: its loop region when set, else its clip rounded up to
        whole bars; (0, 0) without events. */
    static std::pair<double, double> loopBoundsOf (const Generation&, double targetSampleRate);

    /** Builds the streams from the ticked generations of `generations`. `slotForUuid` names the
        receiver slot of a routing uuid (-1 when no active receiver holds it); with
        `receiverMode` off everything plays on the own output. Logs as it goes. */
    static Plan build (const juce::Array<Generation>& generations, bool receiverMode,
                       const std::function<int (const juce::String&)>& slotForUuid, double targetSampleRate);

    /** Starts the plan: armed for the next bar line with DAW-Sync on, at once without. */
    static void start (OrvantisAudioProcessor&, const Plan&);

    /** One generation's loop, tiled to `windowSeconds` at `targetSampleRate`, with no note-on on a
        tile's first sample that belongs to the previous tile's end; empty when it cannot be tiled
        (the reason logged). Adds to `eventCount` what it wrote. */
    static juce::MidiBuffer tileGeneration (const Generation&, double targetSampleRate, double windowSeconds,
                                            int& eventCount);

    /** Adds a note-off one sample before the window's end for every note still held there. */
    static void closeHeldNotes (juce::MidiBuffer& buffer, int windowSamples);
};
