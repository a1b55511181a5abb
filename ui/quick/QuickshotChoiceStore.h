#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** The Easy tab's choices in the settings group "algorithms" / "quickshot".

    Values are read defensively: the file may have been edited by hand, so a value of the wrong
    type or out of its range reads as absent. A stored change reaches the settings file shortly
    after the last of a burst of changes, or when the store is destroyed, so the choices survive
    a reload; building the tab (restoring every control) saves nothing. Message thread only.
*/
class QuickshotChoiceStore : private juce::Timer
{
public:
    static constexpr const char* algorithmId = "quickshot";

    /** How long after the last change the settings file is written. */
    static constexpr int saveDelayMs = 750;

    QuickshotChoiceStore();
    ~QuickshotChoiceStore() override;

    /** The stored integer at `key` when it lies in minValue..maxValue; nothing when it is
        missing, of another type or out of the range. */
    std::optional<int> readInRange (const juce::String& key, int minValue, int maxValue) const;

    /** The stored integer at `key` brought into minValue..maxValue; `fallback` when it is missing
        or of another type. */
    int readClamped (const juce::String& key, int fallback, int minValue, int maxValue) const;

    /** Sets the value in the settings' memory; a change schedules a save once saving is on. */
    void store (const juce::String& key, int value);

    /** From now on a change schedules a save (the owner turns it on when its restore is done). */
    void startSaving() noexcept { saving = true; }

    /** True while a change waits for its save. */
    bool hasPendingSave() const noexcept { return isTimerRunning(); }

    /** Writes a pending change now. */
    void flush();

    /** The value at `key` as a number, when it is one: an integer, a finite number (truncated)
        or a text that holds only an integer. */
    static std::optional<int> toInteger (const juce::var& value);

private:
    void timerCallback() override;

    bool saving = false;

    JUCE_DECLARE_NON_COPYABLE (QuickshotChoiceStore)
};
