// The master input controller's own wiring to the processor: what the processor reports reaches
// the view through the controller's events, and none of it is left installed when it goes.

#include "core/processor/PluginProcessor.h"
#include "tests/helpers/BlockDriver.h"
#include "ui/master/MasterInputController.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (MasterInputController, HandsTheProcessorsReportsToItsViewAndTakesItsCallbacksBackWhenItGoes)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor, 44100.0, 441);
    PianoRoll roll;
    juce::StringArray heard;

    {
        MasterInputController controller (processor, roll,
                                          { [&] { heard.add ("started"); }, [&] { heard.add ("stopped"); },
                                            [&] (bool success) { heard.add (success ? "transcribed" : "not transcribed"); },
                                            [&] { heard.add ("redone"); } });

        controller.startRecording();
        processor.handleUpdateNowIfNeeded();
        driver.processBlock();
        controller.stopRecording();
        processor.handleUpdateNowIfNeeded();
        processor.onTranscriptionFinished (false);
        processor.onRetranscriptionRequested();
        EXPECT_EQ (heard, juce::StringArray ({ "started", "stopped", "not transcribed", "redone" }));

        // A recording whose take another input replaced reports no stop of its own.
        controller.startRecording();
        processor.handleUpdateNowIfNeeded();
        controller.installTake ({}, 120.0);
        processor.handleUpdateNowIfNeeded();
        EXPECT_EQ (heard.size(), 5);
        EXPECT_EQ (heard[4], "started");
    }

    EXPECT_FALSE ((bool) processor.onRecordStateChanged);
    EXPECT_FALSE ((bool) processor.onTranscriptionFinished);
    EXPECT_FALSE ((bool) processor.onRetranscriptionRequested);
}
