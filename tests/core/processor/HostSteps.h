#pragma once

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"

/** What the fake host does first in many processor tests. */
namespace orvantis::test
{
/** The host plays from beat 1; auto-record stays off so no take interferes. */
void playFromBeatOne (OrvantisAudioProcessor& processor, BlockDriver& driver);

/** After one block of playing from beat 1, live mode with "DAW-Sync" on: a clip of a silent slot
    waits for the bar line at beat 4. */
void startLiveModeWithDawSync (OrvantisAudioProcessor& processor, BlockDriver& driver);
} // namespace orvantis::test
