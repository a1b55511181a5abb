/*
 * Hands a state to the message thread through one atomic int that is read only at delivery.
 */
#include "core/engines/RecordStateNotifier.h"

RecordStateNotifier::RecordStateNotifier() = default;

RecordStateNotifier::~RecordStateNotifier()
{
    cancelPendingUpdate();
}

void RecordStateNotifier::notify (RecordState state)
{
    // Stored before the trigger, so the update it posts cannot read an older state.
    lastRecordState = (int) state;
    triggerAsyncUpdate();
}

void RecordStateNotifier::handleAsyncUpdate()
{
    if (onRecordStateChanged)
        onRecordStateChanged ((RecordState) lastRecordState.load());
}
