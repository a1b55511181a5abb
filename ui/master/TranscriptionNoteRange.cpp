#include "ui/master/TranscriptionNoteRange.h"

#include "settings/SettingsManager.h"

TranscriptionNoteRange TranscriptionNoteRange::fromSettings (SettingsManager&) { return {}; }
void TranscriptionNoteRange::store (SettingsManager&) const {}
std::pair<int, int> TranscriptionNoteRange::lowAndHigh() const noexcept { return { 12, 120 }; }
juce::String TranscriptionNoteRange::buttonText() const { return "Full (C-1 - C8)"; }

std::unique_ptr<NoteRangeOverlay> TranscriptionNoteRange::makeOverlay (juce::LookAndFeel*,
                                                                       std::function<void (const TranscriptionNoteRange&)>) const
{
    return {};
}
