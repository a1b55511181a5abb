/*
 * Sets up the fake host's play head; the live mode helper then runs one block, so the processor
 * meets a playing host before its modes change.
 */
#include "HostSteps.h"

namespace orvantis::test
{
void playFromBeatOne (OrvantisAudioProcessor& processor, BlockDriver& driver)
{
    processor.setAutoRecordOnPlay (false);
    driver.playHead().setPpqPosition (1.0);
    driver.playHead().setPlaying (true);
}

void startLiveModeWithDawSync (OrvantisAudioProcessor& processor, BlockDriver& driver)
{
    playFromBeatOne (processor, driver);
    driver.processBlock();
    processor.setSyncToDawEnabled (true);
    processor.setLiveModeEnabled (true);
}
} // namespace orvantis::test
