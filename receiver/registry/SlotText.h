#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>

/** The text fields of a registry slot: UTF-8 bytes, zero-terminated, cut to the field. */
namespace SlotText
{
/** Copies the UTF-8 bytes of `text`, at most `fieldSize - 1` of them, and zeroes the rest. */
void write (std::atomic<char>* field, std::size_t fieldSize, const juce::String& text) noexcept;

/** Zeroes the whole field. */
void clear (std::atomic<char>* field, std::size_t fieldSize) noexcept;

/** The bytes up to the first zero (at most the whole field) as text. A character cut at the
    field's end, or any other byte that is not valid UTF-8, is left out. */
juce::String read (const std::atomic<char>* field, std::size_t fieldSize);

/** The valid UTF-8 characters of `length` bytes at `bytes`; stray bytes and a character cut at
    the end are left out. */
juce::String decodeUtf8 (const char* bytes, std::size_t length);

/** True when the stored text, with blanks trimmed at both ends, is exactly the `length` bytes
    at `utf8`. Allocates nothing; safe on the audio thread. */
bool equalsTrimmed (const std::atomic<char>* field, std::size_t fieldSize, const char* utf8, std::size_t length) noexcept;
} // namespace SlotText
