#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** What keeps credentials out of a diagnostic archive. */
namespace SecretScrubbing
{
/** True for a member name that may hold a credential: it contains "key", "token" or "secret",
    whatever the letter case. */
bool isSecretName (const juce::String& name);

/** Blanks, in objects at any depth (arrays included), every member whose name may hold a
    credential: its value, whatever it was, becomes the empty text. The texts it blanked go into
    `blanked` (when given), so the same values can be struck from other files. */
void blankSecretMembers (juce::var& value, juce::StringArray* blanked = nullptr);

/** The text with every key-like run replaced by "[redacted]": a run of letters, digits, "-" and
    "_" that starts like an API key ("sk-", "AIza") or is at least 24 long and mixes letters and
    digits (a UUID excepted, which the log names receivers by), and every occurrence of one of
    `knownSecrets` of eight or more characters. Works on bytes, so text that is not UTF-8 passes
    through unchanged elsewhere. */
std::string redactKeys (std::string text, const juce::StringArray& knownSecrets = {});
} // namespace SecretScrubbing
