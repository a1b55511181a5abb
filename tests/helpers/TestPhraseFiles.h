#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::test
{
/** Writes the twelve phrases of the master panel's "Test" menu (melody1.mid ... bass3.mid, 120
    BPM, 480 ticks per quarter note) into `testMidiFolder`/Assets/MIDI, creating the folders.
    Melodies are single lines, chords four-voice progressions, drums on channel 10 and bass
    lines low single notes; each is two or four bars. Returns false when a file could not be
    written. */
bool writeTestPhrases (const juce::File& testMidiFolder);

/** Number of MIDI events (note-ons and note-offs) `writeTestPhrases` puts into the phrase file. */
int testPhraseEventCount (const juce::String& fileName);

/** Length in beats of the phrase file's last note end. */
double testPhraseLengthBeats (const juce::String& fileName);
} // namespace orvantis::test
