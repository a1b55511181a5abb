#pragma once

#include "helpers/MidiFixtures.h"
#include "settings/MidiHistoryEntry.h"
#include "ui/views/PianoRoll.h"

#include <vector>

namespace orvantis::test
{
/** A roll of 865 x 300 whose note area is 820 pixels wide: a clip of 8 seconds fits at exactly
    100 pixels per second, so a time t lies at x = 100 t. */
struct SizedRoll
{
    SizedRoll();
    PianoRoll roll;
};

/** `bars` four-beat bars of a melody with a chord on each bar's first beat (120 BPM). */
std::vector<FixtureNote> phraseOfBars (int bars);

/** `count` notes spread over `seconds` of a 120 BPM phrase, pitches 36 to 95. */
std::vector<FixtureNote> denseNotes (int count, double seconds);

/** Writes `count` history entries (entry i's phrase in history_<i>.mid) into the settings. */
void writeHistory (int count);
} // namespace orvantis::test
