/*
 * Takes in the low and high notes, a preset index, an apply callback and a look, and keeps a
 * bounded copy of the presets it is passed.
 */
#include "ui/master/NoteRangeOverlay.h"

NoteRangeOverlay::NoteRangeOverlay (int low, int high, int index, juce::LookAndFeel* lookAndFeel,
                                    std::function<void (int, int, int)> apply,
                                    std::initializer_list<Preset> presets)
    : lowNote (low), highNote (high), presetIndex (index), onApply (std::move (apply)), buttonLook (lookAndFeel)
{
    // numPresets is both the count and the next free slot. The first maxPresets entries are kept
    // in list order and the rest are dropped without notice, so a longer list needs a larger
    // maxPresets.
    for (const auto& preset : presets)
        if (numPresets < maxPresets)
            presetTable[(size_t) numPresets++] = preset;
}

NoteRangeOverlay::~NoteRangeOverlay() = default;

void NoteRangeOverlay::showOverlay (juce::Component*, juce::Component*) {}

juce::String NoteRangeOverlay::midiNoteToName (int) { return {}; }

juce::Rectangle<int> NoteRangeOverlay::getPanelBounds() const { return {}; }

float NoteRangeOverlay::noteToY (int) const { return 0.0f; }

void NoteRangeOverlay::mouseDown (const juce::MouseEvent&) {}
void NoteRangeOverlay::mouseDrag (const juce::MouseEvent&) {}
void NoteRangeOverlay::mouseUp (const juce::MouseEvent&) {}
void NoteRangeOverlay::paint (juce::Graphics&) {}
bool NoteRangeOverlay::keyPressed (const juce::KeyPress&) { return false; }
void NoteRangeOverlay::resized() {}
void NoteRangeOverlay::choosePreset (int) {}
void NoteRangeOverlay::applyAndClose() {}
void NoteRangeOverlay::close() {}
int NoteRangeOverlay::noteAtY (float) const { return 12; }
