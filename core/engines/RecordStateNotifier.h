#pragma once

#include "core/engines/RecordState.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Carries recording-state changes to the user interface on the message thread.

    notify() may be called on any thread, the audio thread included: it stores the state and asks
    for one asynchronous update. Several changes before the update is delivered give one call with
    the latest state. Destroying the notifier cancels an update still pending.
*/
class RecordStateNotifier : private juce::AsyncUpdater
{
public:
    RecordStateNotifier();
    ~RecordStateNotifier() override;

    /** The user interface's handler, called on the message thread; may be empty. */
    std::function<void (RecordState)> onRecordStateChanged;

    /** Stores `state` and posts the update when none is pending. */
    void notify (RecordState state);

    /** The last state passed to notify(). */
    RecordState getLastState() const noexcept { return (RecordState) lastRecordState.load(); }

    /** Delivers a pending update at once (message thread). */
    void deliverPendingUpdate() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    std::atomic<int> lastRecordState { (int) RecordState::Idle };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordStateNotifier)
};
