#pragma once

#include <juce_core/juce_core.h>

/** The uuids held by the live receiver instances of this plug-in module, so that a second
    instance restored from the same saved state (a duplicated track) can tell that its uuid is
    already somebody else's: two receivers must never drain one ring. */
namespace LiveReceiverUuids
{
/** Records that `owner` now holds `uuid` (replacing what it held before). */
void hold (const void* owner, const juce::String& uuid);

/** Records that `owner` holds `uuid` unless another instance holds it already; false then, and
    nothing changes. */
bool claim (const void* owner, const juce::String& uuid);

/** Forgets what `owner` holds. */
void release (const void* owner);

/** True when an instance other than `owner` holds `uuid`. */
bool isHeldByAnother (const void* owner, const juce::String& uuid);
} // namespace LiveReceiverUuids
