/*
 * Hands one phrase to the processor and then to the roll, and copies the length and loop the roll
 * settled on back into the processor, so that both hold the same values.
 */
#include "ui/master/MasterTakeInstaller.h"

#include "core/processor/PluginProcessor.h"
#include "core/engines/TimingLimits.h"
#include "ui/views/PianoRoll.h"

MasterTakeInstaller::Installed MasterTakeInstaller::install (OrvantisAudioProcessor& processor, PianoRoll& roll,
                                                             const juce::MidiBuffer& midi, double tempo, double lengthSeconds)
{
    // Stops a running recording before the take changes.
    processor.installMasterTake (midi, tempo);

    const auto rate = processor.getUsableSampleRate();
    const auto length = TimingLimits::phraseSecondsOrZero (lengthSeconds);
    // The tempo is read back from the processor after the install, so the roll gets the value held
    // there and not the raw argument.
    roll.setMidiData (midi, rate, length > 0.0 ? length : -1.0, processor.getMasterTakeTempo());

    const Installed installed { roll.getModel().getLengthSeconds(), roll.getModel().getLoopStart(), roll.getModel().getLoopEnd() };
    processor.setMasterInputTiming (installed.lengthSeconds, installed.loopStart, installed.loopEnd);
    return installed;
}
