#pragma once

#include "core/engines/BackgroundJobs.h"
#include "ui/widgets/GenerateTabPlaceholder.h"
#include "ui/quick/BandTrackRequest.h"

#include <functional>

class OrvantisAudioProcessor;
class PianoRoll;

/** The Band tab, reduced to what the editor uses until the tab itself is built: its Generate
    button and the regeneration of one band track. */
class ArrangerPanel : public GenerateTabPlaceholder
{
public:
    explicit ArrangerPanel (OrvantisAudioProcessor&);
    ~ArrangerPanel() override;

    /** Checks that the generation is a band track with a take to work from and starts the
        single-track worker on a thread of its own; a refused request only logs why. */
    void regenerateTrack (const juce::String& generationId);

    /** The worker: runs on its own thread with its own copies; its result reaches the panel
        only while the panel exists. Replaceable for tests. */
    std::function<void (const BandTrackRequest&, const BackgroundJobs::Ticket&)> singleTrackWorker;

    PianoRoll* pianoRoll = nullptr;

private:
    OrvantisAudioProcessor& processor;
    // Last member: retired first, so no worker's completion reaches a panel being destroyed.
    BackgroundJobs::Owner jobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangerPanel)
};
