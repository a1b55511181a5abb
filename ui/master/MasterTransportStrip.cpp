/*
 * Captions, places and restyles a small group of transport controls that live as children of
 * another component. addTo attaches them, layOut gives them fixed coordinates in that parent, and
 * the remaining methods switch visibility, text or look. The source line and the no-input hint
 * share the same area, and showSourceInsteadOfHint swaps the second for the first. No button
 * action is wired here.
 */
#include "ui/master/MasterTransportStrip.h"

namespace
{
const juce::Colour sourceBlue (0xff4da6ff);
} // namespace

MasterTransportStrip::MasterTransportStrip (OrvantisAudioProcessor& processor) : recordingInfoLabel (processor) {}

void MasterTransportStrip::addTo (juce::Component& parent)
{
    autoRecordToggle.setTooltip ("Auto-start recording when DAW plays");
    parent.addAndMakeVisible (autoRecordToggle);

    autoRecordLabel.setText ("Auto-record when DAW plays", juce::dontSendNotification);
    autoRecordLabel.setFont (juce::Font (11.0f));
    autoRecordLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e0e0));
    // Lets clicks on the caption fall through to whatever lies behind it.
    autoRecordLabel.setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (autoRecordLabel);

    recordButton.setTooltip ("Record MIDI input from your controller or DAW");
    parent.addAndMakeVisible (recordButton);

    emptyHintLabel.setText ("Record MIDI or generate", juce::dontSendNotification);
    emptyHintLabel.setFont (juce::Font (14.0f));
    emptyHintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    emptyHintLabel.setJustificationType (juce::Justification::centredLeft);
    emptyHintLabel.setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (emptyHintLabel);

    setPlayButtonUsable (false);
    parent.addAndMakeVisible (playStopButton);

    createButton.setTooltip ("Create chords from scratch");
    parent.addAndMakeVisible (createButton);

    parent.addAndMakeVisible (recordingInfoLabel);
    sourceLabel.setFont (juce::Font (11.0f));
    sourceLabel.setJustificationType (juce::Justification::centred);
    sourceLabel.setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (sourceLabel);

    parent.addAndMakeVisible (homeBadge);
}

void MasterTransportStrip::setFoldingControlsVisible (bool shouldBeVisible)
{
    // The casts give the mixed control types one pointer type, which the braced list needs to be
    // deduced for the loop.
    for (auto* child : { (juce::Component*) &autoRecordToggle, (juce::Component*) &autoRecordLabel, (juce::Component*) &recordButton,
                         (juce::Component*) &playStopButton, (juce::Component*) &recordingInfoLabel, (juce::Component*) &homeBadge })
        child->setVisible (shouldBeVisible);

    // Unfolding does not bring these two back: which of them belongs on screen depends on the
    // input, so the caller has to show the right one.
    if (! shouldBeVisible)
    {
        sourceLabel.setVisible (false);
        emptyHintLabel.setVisible (false);
    }
}

void MasterTransportStrip::layOut()
{
    homeBadge.setBounds (2, 2, 24, 24);
    recordButton.setBounds (20, 30, 55, 55);
    playStopButton.setBounds (81, 30, 55, 55);
    createButton.setBounds (142, 30, 55, 55);
    sourceLabel.setBounds (78, 16, 60, 14);
    if (sourceLabel.getJustificationType() != juce::Justification::centred)
        sourceLabel.setJustificationType (juce::Justification::centred);
    // Spans x 24 to 244 and y 12 to 30, which covers the source line at x 78 to 138, y 16 to 30;
    // with both visible their texts would overlap.
    emptyHintLabel.setBounds (24, 12, 220, 18);
    autoRecordToggle.setBounds (30, 89, 36, 18);
    autoRecordLabel.setBounds (70, 89, 160, 18);
    recordingInfoLabel.setBounds (30, 109, 217, 16);
}

void MasterTransportStrip::showRecording (bool recording)
{
    recordButton.isRecording = recording;
    recordButton.repaint();
}

void MasterTransportStrip::setPlayButtonUsable (bool usable)
{
    playStopButton.hasContent = usable;
    const float alpha = usable ? 1.0f : 0.4f;
    if (playStopButton.getAlpha() != alpha)
        playStopButton.setAlpha (alpha);
    // Runs even when the alpha is unchanged, because hasContent may have changed.
    playStopButton.repaint();
}

void MasterTransportStrip::showSource (const juce::String& text, bool coloured)
{
    sourceLabel.setText (text, juce::dontSendNotification);
    if (coloured)
        sourceLabel.setColour (juce::Label::textColourId, sourceBlue);
}

void MasterTransportStrip::showSourceInsteadOfHint()
{
    sourceLabel.setVisible (true);
    emptyHintLabel.setVisible (false);
}
