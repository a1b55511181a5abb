#pragma once

#include "transcriber/TranscriptionOptions.h"

#include <atomic>
#include <cstdint>

class SettingsManager;

/** The transcription parameters the processor keeps beside its transcriber, as atomics: the
    message thread (the master panel's scale control) writes them while others may read. */
class TranscriptionParameters
{
public:
    std::atomic<float> noteSensitivity { 0.7f };
    std::atomic<float> splitSensitivity { 0.5f };
    std::atomic<float> minNoteLength { 0.04f };
    std::atomic<std::int32_t> noteRangeLow { 12 };
    std::atomic<std::int32_t> noteRangeHigh { 120 };
    std::atomic<bool> scaleQuantize { false };
    std::atomic<std::int32_t> scaleRoot { 0 };
    std::atomic<std::int32_t> scaleMode { 0 };

    /** Fills every field from the settings group "transcription" (each key's default when absent),
        limited to what the transcriber accepts; a scale code of 1 or less leaves root and mode. */
    void configureTranscription (SettingsManager& settings);

    /** Switches scale snapping by a scale code (TranscriptionOptions::scaleFromCode), as the master
        panel's scale selector does; off leaves root and mode as they were. */
    void selectScale (int scaleCode) noexcept;

    /** Stores every field; the scale's root and mode only when the options switch snapping on. */
    void store (const TranscriptionOptions& options) noexcept;

    /** A copy of all fields. */
    TranscriptionOptions load() const noexcept;

private:
    void storeScale (const TranscriptionOptions::Scale& scale) noexcept;
};
