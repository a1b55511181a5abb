#pragma once

// The appender lives with the toolkit, so that the algorithms that hand back buffers timed in
// samples build them the same way as the engines do.
#include "algorithms/toolkit/MidiBufferAppender.h"
