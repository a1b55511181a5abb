#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

class SecretStriker;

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

/** Empties, in every text at any depth that is a web address (an endpoint), the value of each
    parameter of its query: a key passed as "?key=..." goes with it. The emptied values go into
    `blanked` (when given), so they can be struck from other files. */
void blankEndpointQueries (juce::var& value, juce::StringArray* blanked = nullptr);

/** Strikes every occurrence of the striker's secrets out of every text and member name at any depth. */
void strikeSecrets (juce::var& value, const SecretStriker& striker);

/** The text with every key-like run replaced by "[redacted]": a run of letters, digits, "-" and
    "_" that starts like an API key ("sk-", "AIza") or is at least 24 long and mixes letters and
    digits (a UUID excepted, which the log names receivers by), and every occurrence of one of
    `knownSecrets` of eight or more bytes, whatever its shape. Works on bytes in two passes that
    never go back, so text that is not UTF-8 passes through unchanged elsewhere and the cost is
    linear in the text's length, however many secrets it quotes how often. */
std::string redactKeys (std::string text, const juce::StringArray& knownSecrets = {});

/** redactKeys() with the known secrets of `striker`, for several texts struck alike. */
std::string redactKeys (std::string_view text, const SecretStriker& striker);
} // namespace SecretScrubbing
