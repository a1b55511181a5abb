#pragma once

#include "ui/widgets/NoteRangeOverlay.h"

#include <functional>
#include <memory>
#include <utility>

class SettingsManager;

/** The transcription's note-range filter as the master panel keeps it: a preset (0 "Bass",
    1 "Mid", 2 "Full") or the custom range (3) with its lowest and highest note, stored in the
    settings group "transcription" as "noteRangePreset", "noteRangeMin" and "noteRangeMax". */
struct TranscriptionNoteRange
{
    static constexpr int bassPreset = 0;
    static constexpr int midPreset = 1;
    static constexpr int fullPreset = 2;
    static constexpr int customPreset = 3;

    int presetIndex = fullPreset;
    int minNote = 12;
    int maxNote = 120;

    /** The three stored values, each with its default when missing. */
    static TranscriptionNoteRange fromSettings (SettingsManager& settings);

    /** Writes the three values into "transcription" (creating the group) and saves. */
    void store (SettingsManager& settings) const;

    /** The range the preset stands for: Bass 12-59, Mid 60-83, custom the stored pair, and the
        full 12-120 for Full and for any index the panel does not know. */
    std::pair<int, int> lowAndHigh() const noexcept;

    /** The note-range button's text, e.g. "Mid (C3 - B4)"; an unknown index reads "Custom"
        with the full range. */
    juce::String buttonText() const;

    /** A picker opened on this range with the three master presets; `onApply` gets the range the
        user confirmed. */
    std::unique_ptr<NoteRangeOverlay> makeOverlay (juce::LookAndFeel* lookAndFeel,
                                                   std::function<void (const TranscriptionNoteRange&)> onApply) const;

    bool operator== (const TranscriptionNoteRange& other) const noexcept
    {
        return presetIndex == other.presetIndex && minNote == other.minNote && maxNote == other.maxNote;
    }
};
