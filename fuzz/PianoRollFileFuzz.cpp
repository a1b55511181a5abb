// A MIDI file given to the piano roll the ways a user gives it: dropped on the roll and chosen
// with its load button (both reach the same loader), then the roll painted. Whatever the file,
// the clip stays within the longest phrase, its time stamps within int, and a paint costs
// what is in view (a slow unit here is a finding).
#include "FuzzSupport.h"

#include "ui/views/ClipLengthLimit.h"
#include "ui/views/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::File droppedFile;

struct Rig
{
    juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    juce::Image image { juce::Image::ARGB, 865, 300, true };

    Rig()
    {
        roll.setSize (865, 300);
        roll.setFileRefusedHandler ([] (const juce::String&, const juce::String&) {});
    }
};

Rig* rig = nullptr;

void paintRoll()
{
    juce::Graphics g (rig->image);
    rig->roll.paintEntireComponent (g, true);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    droppedFile = orvantis::fuzz::prepareHome().getChildFile ("dropped.mid");
    rig = new Rig(); // lives until the process ends, as the window of a host does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::writeFile (droppedFile, data, size);

    auto& roll = rig->roll;
    const auto path = droppedFile.getFullPathName();

    // The first byte's low bit picks the way in: a drop, or the load button's chooser result.
    if (size > 0 && (data[0] & 1) != 0)
        roll.filesDropped ({ path }, 10, 10);
    else
        roll.loadFirstReadableMidiFile ({ path });

    const auto& model = roll.getModel();
    if (ClipLengthLimit::exceeds (model.getLengthSeconds(), model.getTempo()))
        orvantis::fuzz::fail ("the roll took a clip longer than the longest phrase");

    paintRoll();
    roll.zoomIn();
    paintRoll();
    roll.zoomToFit();
    return 0;
}
