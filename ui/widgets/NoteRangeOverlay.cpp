/*
 * Lets the user pick a low and a high note by dragging two handles or pressing a preset, and hands
 * the result to a callback. The state is lowNote, highNote and presetIndex; drags and presets
 * change these and repaint, and nothing is reported until applyAndClose runs. Geometry flows from
 * getPanelBounds, which painting, button layout and hit testing all share, through noteToY and its
 * inverse noteAtY. The handle rectangles are derived from it, so updateHitAreas has to run before
 * they are read.
 */
#include "ui/widgets/NoteRangeOverlay.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 backdropColour = 0xaa000000;
constexpr juce::uint32 shadowColour = 0x44000000;
constexpr juce::uint32 panelColour = 0xff242424;
constexpr juce::uint32 borderColour = 0x99ff8c00;
constexpr juce::uint32 textColour = 0xffe8e8e8;
constexpr juce::uint32 stripColour = 0xff1a1a1a;
constexpr juce::uint32 rangeTopColour = 0xff3d85c6;
constexpr juce::uint32 rangeBottomColour = 0xff4a9eff;
constexpr juce::uint32 handleColour = 0xffff8c00;
constexpr juce::uint32 octaveLabelColour = 0xff5a5a5a;
constexpr juce::uint32 buttonColour = 0xff2a2a2a;
constexpr juce::uint32 buttonOnColour = 0xff3d3d3d;

constexpr int edgeMargin = 10;
// Strip offsets count from the panel's top left corner: it spans x 115 to 165 and y 90 to 320,
// between the preset row and the Done button.
constexpr int stripX = 115;
constexpr int stripY = 90;
constexpr int stripWidth = 50;
constexpr int stripHeight = 230;
constexpr int handleInset = 5;
constexpr int handleHeight = 12;

/** Floor division, so that a note below 0 still gets the octave below rather than a mirrored one. */
int octaveOf (int note) noexcept
{
    // Note 60 gives 5 - 2 = 3, and note -1 gives -12 / 12 - 2 = -3. Plain division would round -1
    // up to 0 and give -2.
    return (note >= 0 ? note / 12 : (note - 11) / 12) - 2;
}
} // namespace

NoteRangeOverlay::NoteRangeOverlay (int low, int high, int index, juce::LookAndFeel* lookAndFeel, std::function<void (int, int, int)> apply,
                                    std::initializer_list<Preset> presets)
    : onApply (std::move (apply)),
      buttonLook (lookAndFeel)
{
    // The table is filled before the index is checked, because numPresets is both the highest
    // valid index and the mark of a custom range.
    for (const auto& preset : presets)
        if (numPresets < maxPresets)
            presetTable[(size_t) numPresets++] = preset;

    // Values come from settings files a user can edit: keep the handles on a real note and in
    // order, and read an unknown preset as the custom range. A stored range narrower than an
    // octave opens as it is; only a drag keeps the handles an octave apart.
    lowNote = std::clamp (std::min (low, high), 0, 127);
    // Swapped and oversized values are repaired together: a low of 130 with a high of 40 opens as
    // 40 to 127.
    highNote = std::clamp (std::max (low, high), 0, 127);
    // With three presets, 0 to 2 name a button, 3 is the custom range, and -1 or 4 also become 3.
    presetIndex = (index >= 0 && index <= numPresets) ? index : numPresets;

    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);

    closeButton.setButtonText (juce::String::fromUTF8 ("\xc3\x97"));
    closeButton.setLookAndFeel (buttonLook);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    for (int i = 0; i < numPresets; ++i)
    {
        auto& button = presetButtons[(size_t) i];
        button.setButtonText (presetTable[(size_t) i].name);
        button.setClickingTogglesState (true);
        // The shared group turns the other presets off when one is clicked, so choosePreset need
        // not touch the toggle states.
        button.setRadioGroupId (presetRadioGroup);
        button.setLookAndFeel (buttonLook);
        button.onClick = [this, i] { choosePreset (i); };
        // For a custom range no i matches, so every preset starts unlit. Sending no notification
        // keeps choosePreset from replacing the stored range.
        button.setToggleState (i == presetIndex, juce::dontSendNotification);
        addAndMakeVisible (button);
    }

    doneButton.setButtonText ("Done");
    doneButton.setLookAndFeel (buttonLook);
    doneButton.onClick = [this] { applyAndClose(); };
    addAndMakeVisible (doneButton);
}

NoteRangeOverlay::~NoteRangeOverlay()
{
    // The look belongs to someone else, so the buttons let go of it before they are destroyed.
    closeButton.setLookAndFeel (nullptr);
    doneButton.setLookAndFeel (nullptr);
    for (auto& button : presetButtons)
        button.setLookAndFeel (nullptr);
}

void NoteRangeOverlay::showOverlay (juce::Component* parent, juce::Component* anchorComponent)
{
    if (parent == nullptr)
        return;

    // The anchor must be set before setBounds, which can trigger resized and place the buttons
    // from getPanelBounds.
    anchor = anchorComponent;

    auto colourButton = [] (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (textColour));
    };

    for (auto& button : presetButtons)
        colourButton (button);
    colourButton (doneButton);
    colourButton (closeButton);

    setVisible (true);
    parent->addAndMakeVisible (this);
    setBounds (parent->getLocalBounds());
    // Focus can only be taken once the overlay is visible inside its parent, so this follows the
    // adding; without focus Escape would not arrive here.
    grabKeyboardFocus();
    repaint();
}

juce::String NoteRangeOverlay::midiNoteToName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double remainder keeps the index in 0 to 11 for negative notes: -1 gives 11, named B.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (octaveOf (note));
}

juce::Rectangle<int> NoteRangeOverlay::getPanelBounds() const
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The anchor is held by a safe pointer, so if it is deleted while the picker is open the panel
    // moves to the centred position.
    if (auto* anchorComponent = anchor.getComponent(); anchorComponent != nullptr && anchorComponent->getParentComponent() != nullptr)
    {
        // The anchor's bounds are relative to its own parent, so they are converted from that
        // parent's space.
        const auto area = getLocalArea (anchorComponent->getParentComponent(), anchorComponent->getBounds());
        // Unlike std::clamp, this accepts an upper bound below the margin, which a window smaller
        // than the panel produces.
        auto limit = [] (int value, int upper) { return value < edgeMargin ? edgeMargin : std::min (value, upper); };
        // In an 800 pixel wide overlay the panel's left edge can reach 510, so an anchor ending at
        // x 600 asks for 610 and gets 510.
        return { limit (area.getRight() + edgeMargin, width - panelWidth - edgeMargin),
                 limit (area.getY() - 50, height - panelHeight - edgeMargin), panelWidth, panelHeight };
    }

    // At a width of 800 this gives 40 + (720 - 280) / 2 = 260, the centred position.
    return { 40 + (std::max (0, width - 80) - panelWidth) / 2, 40 + (std::max (0, height - 80) - panelHeight) / 2, panelWidth,
             panelHeight };
}

float NoteRangeOverlay::noteToY (int note) const
{
    const auto panel = getPanelBounds();
    // Higher notes lie further up. With the panel at y 100 the strip runs from 190 to 420, and
    // note 66, halfway between 12 and 120, lands at 305.
    return (float) (panel.getY() + stripY + stripHeight)
        - (float) (note - stripLowNote) / (float) (stripHighNote - stripLowNote) * (float) stripHeight;
}

void NoteRangeOverlay::updateHitAreas()
{
    // Recomputed on demand, since the panel follows the anchor and the overlay's size while the
    // handles follow the notes.
    const auto panel = getPanelBounds();
    stripBounds = { panel.getX() + stripX, panel.getY() + stripY, stripWidth, stripHeight };
    // The handle sticks out 5 pixels on both sides of the strip and is centred on its note: at y
    // 305 it covers 299 to 311.
    lowHandleBounds = { panel.getX() + stripX - handleInset, (int) noteToY (lowNote) - handleHeight / 2, stripWidth + 2 * handleInset,
                        handleHeight };
    highHandleBounds = { panel.getX() + stripX - handleInset, (int) noteToY (highNote) - handleHeight / 2, stripWidth + 2 * handleInset,
                         handleHeight };
}

void NoteRangeOverlay::mouseMove (const juce::MouseEvent& event)
{
    updateHitAreas();
    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto overHandle = highHandleBounds.contains (position) || lowHandleBounds.contains (position);
    setMouseCursor (overHandle ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void NoteRangeOverlay::mouseDown (const juce::MouseEvent& event)
{
    updateHitAreas();
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (! getPanelBounds().contains (position))
    {
        applyAndClose();
        // The callback may have destroyed this object, so no member may be touched after
        // applyAndClose.
        return;
    }

    // The high handle wins where the two touch, so a range squeezed to an octave can still open upwards.
    if (highHandleBounds.contains (position))
        draggingHigh = true;
    else if (lowHandleBounds.contains (position))
        draggingLow = true;
}

void NoteRangeOverlay::mouseDrag (const juce::MouseEvent& event)
{
    // Set only by a press on a handle, so dragging from elsewhere on the panel changes nothing.
    if (! draggingLow && ! draggingHigh)
        return;

    const auto note = noteAtY ((float) event.getEventRelativeTo (this).getPosition().y);

    // A dragged range no longer counts as a preset, even if its notes happen to equal one, so the
    // index turns custom and all preset buttons go dark.
    presetIndex = numPresets;
    for (auto& button : presetButtons)
        button.setToggleState (false, juce::dontSendNotification);

    // The moving handle stops an octave short and does not push the other: with the high note at
    // 72, dragging low to 65 leaves it at 60.
    if (draggingLow)
        lowNote = std::min (note, highNote - minimumSpan);
    else
        highNote = std::max (note, lowNote + minimumSpan);

    repaint();
}

void NoteRangeOverlay::mouseUp (const juce::MouseEvent&)
{
    draggingLow = false;
    draggingHigh = false;
}

int NoteRangeOverlay::noteAtY (float y) const
{
    const auto panel = getPanelBounds();
    const auto stripTop = (float) (panel.getY() + stripY);
    // Inverse of noteToY: with the strip's top at 190, y 305 gives 115 / 230 * 108 + 12 = 66. The
    // cast drops the fraction, and one note spans about two pixels.
    const auto note =
        (int) ((stripTop + (float) stripHeight - y) / (float) stripHeight * (float) (stripHighNote - stripLowNote) + (float) stripLowNote);
    // The mouse may leave the strip during a drag, so positions beyond its ends give the end
    // notes.
    return std::clamp (note, stripLowNote, stripHighNote);
}

void NoteRangeOverlay::paint (juce::Graphics& g)
{
    const auto panel = getPanelBounds();
    const auto px = (float) panel.getX();
    const auto py = (float) panel.getY();

    // Painted from back to front: backdrop, shadow, panel, strip, range, then handles, so the
    // handles cover the ends of the range.
    g.fillAll (juce::Colour (backdropColour));

    g.setColour (juce::Colour (shadowColour));
    g.fillRoundedRectangle (px - 3.0f, py - 3.0f, (float) panelWidth + 6.0f, (float) panelHeight + 6.0f, 8.0f);

    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);
    g.setColour (juce::Colour (borderColour));
    g.drawRoundedRectangle (panel.toFloat(), 6.0f, 1.5f);

    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("Define Note Range", panel.withHeight (40), juce::Justification::centred);

    g.setColour (juce::Colour (stripColour));
    g.fillRoundedRectangle ((float) (panel.getX() + stripX), (float) (panel.getY() + stripY), (float) stripWidth, (float) stripHeight,
                            4.0f);

    const auto lowY = noteToY (lowNote);
    const auto highY = noteToY (highNote);
    // The gradient is anchored at the two note heights, so its end colours travel with the
    // handles.
    g.setGradientFill (juce::ColourGradient (juce::Colour (rangeTopColour), px + 140.0f, highY, juce::Colour (rangeBottomColour),
                                             px + 140.0f, lowY, false));
    g.fillRect (panel.getX() + stripX, (int) highY, stripWidth, (int) (lowY - highY));

    // The handles are drawn from the rectangles the mouse tests use, so what is seen is what can
    // be grabbed.
    updateHitAreas();
    g.setColour (juce::Colour (handleColour));
    g.fillRoundedRectangle (lowHandleBounds.toFloat(), 3.0f);
    g.fillRoundedRectangle (highHandleBounds.toFloat(), 3.0f);

    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font (12.0f));
    g.drawText ("High: " + midiNoteToName (highNote), panel.getX() + 180, (int) highY - 8, 80, 16, juce::Justification::centredLeft);
    g.drawText ("Low: " + midiNoteToName (lowNote), panel.getX() + 180, (int) lowY - 8, 80, 16, juce::Justification::centredLeft);

    g.setColour (juce::Colour (octaveLabelColour));
    g.setFont (juce::Font (10.0f));
    // Ten labels, from C-1 at note 12 to C8 at note 120, each centred on its note's height.
    for (int note = stripLowNote; note <= stripHighNote; note += 12)
        g.drawText ("C" + juce::String (note / 12 - 2), panel.getX() + 77, (int) noteToY (note) - 6, 30, 12,
                    juce::Justification::centredRight);
}

bool NoteRangeOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }

    // Returning false leaves other keys, Escape with a modifier included, for the parents to
    // handle.
    return false;
}

void NoteRangeOverlay::resized()
{
    const auto panel = getPanelBounds();
    const auto px = panel.getX();
    const auto py = panel.getY();

    closeButton.setBounds (px + 250, py + 8, 22, 22);

    if (numPresets > 0)
    {
        // Four presets get (245 - 20) / 4 = 56 pixels each, 61 apart, so the last ends at 259
        // inside the 280 wide panel. The check above prevents a division by zero.
        const auto width = (245 - 5 * numPresets) / numPresets;
        for (int i = 0; i < numPresets; ++i)
            presetButtons[(size_t) i].setBounds (px + 20 + i * (width + 5), py + 45, width, 28);
    }

    doneButton.setBounds (px + 100, py + 335, 80, 30);
}

void NoteRangeOverlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void NoteRangeOverlay::choosePreset (int index)
{
    if (index < 0 || index >= numPresets)
        return;

    // Only the picker's own state changes here; the owner hears of it when the range is applied.
    presetIndex = index;
    lowNote = presetTable[(size_t) index].low;
    highNote = presetTable[(size_t) index].high;
    repaint();
}

void NoteRangeOverlay::applyAndClose()
{
    // The owner may release this picker from inside its callback.
    juce::Component::SafePointer<NoteRangeOverlay> self (this);

    // The overlay is still attached to its parent while the callback runs.
    if (onApply)
        onApply (lowNote, highNote, presetIndex);

    if (self != nullptr)
        close();
}

void NoteRangeOverlay::close()
{
    // Without a parent this does nothing, so closing twice does no harm.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
