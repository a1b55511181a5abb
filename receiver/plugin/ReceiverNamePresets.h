#pragma once

#include <juce_core/juce_core.h>

/** The receiver names offered as chips in every receiver's window: "receiver_config.json" in the
    "orvantis" folder of the user's application-data folder, one object whose "presets" holds up
    to nine names, newest first. Shared by every receiver of the user without a lock; the last
    writer wins. */
namespace ReceiverNamePresets
{
constexpr int maxPresets = 9;

/** "Arp", "Bass", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings", "Synth". */
juce::StringArray defaultNames();

juce::File getPresetsFile();

/** The stored names (at most nine, in order), or the defaults when the file is missing,
    unreadable, not JSON, holds no "presets" array or an empty one. Entries that are null (or a
    number too large to read, which reads as null) name no receiver and are passed over. Writes
    nothing. */
juce::StringArray load();

/** The names a file holding these bytes gives, read the way `load` reads the file. */
juce::StringArray parse (const void* data, size_t size);

/** Writes the whole list as indented JSON with CRLF line ends, through a temporary file that
    replaces the old one, creating the folder first. False when it could not be written. */
bool save (const juce::StringArray& names);

/** The text `save` writes for the list. */
juce::String toFileText (const juce::StringArray& names);

/** Puts `name` at the front: every entry exactly equal to it (case-sensitive) goes first, and
    the list is cut to nine. */
void promote (juce::StringArray& names, const juce::String& name);
} // namespace ReceiverNamePresets
