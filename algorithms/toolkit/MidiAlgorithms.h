#pragma once

// The music toolkit in one include: note patterns and their MIDI conversion, the seeded random
// generator, the scale table, key and chord detection.
#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/ChordSegment.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/MusicTheory.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/toolkit/ScaleInfo.h"
#include "algorithms/toolkit/ScaleIntervals.h"
