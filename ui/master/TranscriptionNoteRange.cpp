/*
 * Turns the stored preset and note pair into the range, button text and picker that the panel
 * uses. The button text and the picker both take their notes from `lowAndHigh()`, so they agree on
 * what a preset means. A confirmed pick reaches the caller as a new value; it is kept in the
 * settings only once `store()` is called on it.
 */
#include "ui/master/TranscriptionNoteRange.h"

#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"

namespace
{
// These match the struct's default notes and must change with them.
constexpr int fullLow = 12;
constexpr int fullHigh = 120;

juce::String presetName (int presetIndex)
{
    switch (presetIndex)
    {
    case TranscriptionNoteRange::bassPreset:
        return "Bass";
    case TranscriptionNoteRange::midPreset:
        return "Mid";
    case TranscriptionNoteRange::fullPreset:
        return "Full";
    default:
        return "Custom";
    }
}
} // namespace

TranscriptionNoteRange TranscriptionNoteRange::fromSettings (SettingsManager& settings)
{
    TranscriptionNoteRange range;
    range.presetIndex = settings.getTranscriptionNoteRangePreset (fullPreset);
    range.minNote = settings.getTranscriptionNoteRangeMin (fullLow);
    range.maxNote = settings.getTranscriptionNoteRangeMax (fullHigh);
    return range;
}

void TranscriptionNoteRange::store (SettingsManager& settings) const
{
    {
        // The lock is held across the three writes, so a reader that takes it never sees a new
        // preset with old notes; its scope ends before the save.
        const juce::ScopedLock sl (settings.getLock());
        auto* group = SettingsTree::getOrAddObject (settings.getConfigData(), "transcription");
        if (group == nullptr)
            return;

        group->setProperty ("noteRangePreset", presetIndex);
        group->setProperty ("noteRangeMin", minNote);
        group->setProperty ("noteRangeMax", maxNote);
    }

    settings.save();
}

std::pair<int, int> TranscriptionNoteRange::lowAndHigh() const noexcept
{
    switch (presetIndex)
    {
    // The stored pair counts only for the custom preset: preset 1 with a stored 12 and 120 still
    // gives 60 to 83.
    case bassPreset:
        return { 12, 59 };
    case midPreset:
        return { 60, 83 };
    case customPreset:
        return { minNote, maxNote };
    default:
        return { fullLow, fullHigh };
    }
}

juce::String TranscriptionNoteRange::buttonText() const
{
    const auto [low, high] = lowAndHigh();
    return presetName (presetIndex) + " (" + NoteRangeOverlay::midiNoteToName (low) + " - " + NoteRangeOverlay::midiNoteToName (high) + ")";
}

std::unique_ptr<NoteRangeOverlay> TranscriptionNoteRange::makeOverlay (juce::LookAndFeel* lookAndFeel,
                                                                       std::function<void (const TranscriptionNoteRange&)> onApply) const
{
    const auto [low, high] = lowAndHigh();
    return std::make_unique<NoteRangeOverlay> (
        low, high, presetIndex, lookAndFeel,
        [onApply = std::move (onApply)] (int newLow, int newHigh, int newPreset)
        {
            // The picker reports low, high, preset, while the struct is filled in field order,
            // preset first.
            if (onApply)
                onApply ({ newPreset, newLow, newHigh });
        },
        std::initializer_list<NoteRangeOverlay::Preset> { { "Bass", 12, 59 }, { "Mid", 60, 83 }, { "Full", fullLow, fullHigh } });
}
