#include "ui/quick/ArrangerPanel.h"

#include "settings/OVLogger.h"

ArrangerPanel::ArrangerPanel (OrvantisAudioProcessor& p)
    : GenerateTabPlaceholder ("Band: the arranger's controls arrive in a later version"),
      processor (p)
{
    singleTrackWorker = [] (const BandTrackRequest& request, const BackgroundJobs::Ticket&)
    {
        OVLogger::getInstance()->logInfo ("ArrangerPanel::regenerateTrack: regenerating the " + request.trackType
                                          + " track is not available in this version yet");
    };
}

ArrangerPanel::~ArrangerPanel()
{
    // A worker runs to its end without the panel; only its completion needs the panel, and
    // retiring refuses it from now on without keeping the window waiting.
    jobs.retire (0);
}

void ArrangerPanel::regenerateTrack (const juce::String& generationId)
{
    auto request = BandTrackRequest::forGeneration (processor, generationId);
    if (! request)
        return;

    jobs.launch ("Band track regeneration",
                 [worker = singleTrackWorker, request = std::move (*request)] (const BackgroundJobs::Ticket& ticket)
                 {
                     if (worker)
                         worker (request, ticket);
                 });
}
