#pragma once

// The music toolkit in one include: note patterns and their MIDI conversion, the seeded random
// generator, the scale table, key and chord detection.
#include "algorithms/ChordDetector.h"
#include "algorithms/ChordSegment.h"
#include "algorithms/MidiConverter.h"
#include "algorithms/MidiPattern.h"
#include "algorithms/MusicTheory.h"
#include "algorithms/RandomGenerator.h"
#include "algorithms/ScaleInfo.h"
#include "algorithms/ScaleIntervals.h"
