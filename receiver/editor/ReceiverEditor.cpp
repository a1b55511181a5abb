/*
 * Shows a receiver's name, preset chips and connection state, and hands renames to its processor.
 * Two paths change the name: an edit in the field, which also moves the name to the front of the
 * saved presets, and a click on a chip, which leaves the presets as they are. A change to the
 * preset list is followed by savePresets and layoutPresetChips, because a hit on a delete mark
 * takes chip i to stand for preset i. Painting, clicks and the field's visibility all depend on
 * isInFullState, and a timer fades the activity level and repaints, so a new connection state
 * shows without a notification.
 */
#include "receiver/editor/ReceiverEditor.h"

#include "receiver/plugin/ReceiverNamePresets.h"
#include "receiver/plugin/ReceiverNames.h"
#include "ui/platform/QueuedWindowEvents.h"

namespace
{
namespace Colours
{
const juce::Colour background { 0xff232323 };
const juce::Colour accent { 0xffff8c00 };
const juce::Colour text { 0xffe8e8e8 };
// The first byte is alpha: 0x59 is 89 of 255, so hints are the text colour at about 35%.
const juce::Colour hint { 0x59e8e8e8 };
const juce::Colour line { 0xff3a3a3a };
const juce::Colour chip { 0xff2a2a2a };
const juce::Colour chipText { 0xb2e8e8e8 };
const juce::Colour deleteMark { 0x40e8e8e8 };
const juce::Colour selectedDeleteMark { 0x73ffffff };
const juce::Colour connected { 0xff4caf50 };
const juce::Colour glow { 0x4c4caf50 };
const juce::Colour inactive { 0xff5a5a5a };
const juce::Colour notice { 0xb2e8e8e8 };
} // namespace Colours

constexpr int inset = 16;
constexpr int maxNameLength = 30;
constexpr int chipHeight = 22;
constexpr int chipGap = 6;
// In the 280 x 255 window the second hint line ends at y 112. Chip rows start at 118, 145 and 172,
// and the third ends at 194, above the separator at 207.
constexpr int chipsTop = 118;
constexpr int chipRowPitch = 27;
constexpr int chipsPerRow = 3;

juce::Font plain (float height)
{
    return juce::Font (height, juce::Font::plain);
}
juce::Font bold (float height)
{
    return juce::Font (height, juce::Font::bold);
}

/** Takes `height` pixels (at most what is left) off the top of `area`. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

// Measures the laid-out glyphs with white space included, so a chip also leaves room for spaces in
// its name.
float glyphWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Justification justification)
{
    g.drawText (text, box, justification, true);
}
} // namespace

OrvantisReceiverEditor::OrvantisReceiverEditor (OrvantisReceiverProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    nameField.setColour (juce::Label::textColourId, Colours::accent);
    nameField.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::Label::outlineWhenEditingColourId, Colours::accent);
    nameField.setFont (bold (14.0f));
    nameField.setJustificationType (juce::Justification::centred);
    // A single or double click starts editing. The last argument keeps the typed text when focus
    // is lost, so leaving the field commits the rename.
    nameField.setEditable (true, true, false);
    nameField.onTextChange = [this] { handleRename(); };
    addAndMakeVisible (nameField);

    // Loaded before setSize, which calls resized and so lays out the chips from this list.
    presetNames = ReceiverNamePresets::load();
    updateNameDisplay();
    nameField.setVisible (! isInFullState());

    setSize (280, 255);
    startTimer (33);
}

OrvantisReceiverEditor::~OrvantisReceiverEditor()
{
    // Ends the ticks while the members still exist; the Timer base is destroyed only after them.
    stopTimer();
}

bool OrvantisReceiverEditor::isDefaultName (const juce::String& name)
{
    return ReceiverNames::isDefaultName (name);
}

bool OrvantisReceiverEditor::isInFullState() const
{
    // All three conditions count: a receiver that holds a slot keeps its normal window however
    // full the registry is, and so does one without a slot while the registry is unmapped or has
    // fewer than five active slots.
    const auto& registry = processor.getRegistry();
    return processor.getCurrentSlot() < 0 && registry.isMapped() && registry.getActiveSlotCount() >= 5;
}

void OrvantisReceiverEditor::updateNameDisplay()
{
    const auto name = processor.getDisplayName();
    // Sent without notification, or setting the text would run handleRename again.
    nameField.setText (isDefaultName (name) ? juce::String() : name, juce::dontSendNotification);
    repaint();
}

void OrvantisReceiverEditor::savePresets()
{
    // A failed write keeps the list as changed in this window; the next change tries again.
    ReceiverNamePresets::save (presetNames);
}

//==============================================================================
void OrvantisReceiverEditor::resized()
{
    // In the 280 x 255 window the field lands at y 60 and is 20 high, the same row that
    // paintNormalState cuts out for the hint and the underline, so the two must change together.
    // The limits keep sizes from going negative in a window smaller than its insets.
    const auto width = juce::jmax (0, getWidth() - 2 * inset);
    const auto height = juce::jmax (0, getHeight() - 2 * inset);
    const auto title = juce::jmin (40, height);
    const auto gap = juce::jmin (4, height - title);

    nameField.setBounds (inset, inset + title + gap, width, juce::jmin (20, height - title - gap));
    layoutPresetChips();
}

void OrvantisReceiverEditor::layoutPresetChips()
{
    // Ends the life of every chip, so a reference into the vector must not be used after this
    // call.
    chips.clear();
    const auto font = plain (11.0f);
    const auto count = juce::jmin (presetNames.size(), ReceiverNamePresets::maxPresets);

    for (int row = 0; row * chipsPerRow < count; ++row)
    {
        const auto first = row * chipsPerRow;
        const auto last = juce::jmin (count, first + chipsPerRow);
        const auto top = (float) (chipsTop + chipRowPitch * row);

        juce::Array<float> widths;
        float total = 0.0f;

        for (int i = first; i < last; ++i)
        {
            widths.add (glyphWidth (font, presetNames[i]) + 32.0f);
            total += widths.getLast();
        }

        // Centres the row, gaps included: three chips of 60 pixels with two gaps of 6 take 192, so
        // in a width of 280 the first starts at 44. A row too wide for the window gives a negative
        // start and runs over both edges equally.
        auto x = ((float) getWidth() - (total + (float) (chipGap * (widths.size() - 1)))) / 2.0f;

        for (int i = first; i < last; ++i)
        {
            const auto w = widths[i - first];
            const juce::Rectangle<float> bounds (x, top, w, (float) chipHeight);
            // One chip is added per name, in list order; mouseDown relies on the matching indices.
            chips.push_back ({ presetNames[i], bounds, { x + w - 20.0f, top, 20.0f, (float) chipHeight } });
            x += w + (float) chipGap;
        }
    }
}

//==============================================================================
juce::Rectangle<int> OrvantisReceiverEditor::getStatusRow() const
{
    const auto area = getLocalBounds().reduced (inset);
    const auto rowHeight = juce::jmin (24, area.getHeight());
    // withTop keeps the bottom edge, so the row stays on the lower inset: y 215 to 239 at a height
    // of 255.
    return area.withTop (area.getBottom() - rowHeight);
}

void OrvantisReceiverEditor::paint (juce::Graphics& g)
{
    g.fillAll (Colours::background);

    if (isInFullState())
        paintFullState (g);
    else
        paintNormalState (g);
}

void OrvantisReceiverEditor::paintNormalState (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (inset);
    const auto titleRow = takeTop (area, 40);
    const auto name = processor.getDisplayName();

    g.setColour (Colours::text);
    g.setFont (bold (18.0f));
    drawLine (g, "Orvantis Receiver", { inset, inset, juce::jmax (0, getWidth() - 97), titleRow.getHeight() },
              juce::Justification::centredLeft);

    if (! isDefaultName (name))
    {
        g.setColour (Colours::accent);
        g.setFont (bold (36.0f));
        drawLine (g, ReceiverNames::initialsOf (name), titleRow, juce::Justification::centredRight);
    }

    takeTop (area, 4);
    const auto nameRow = takeTop (area, 20);
    g.setColour (Colours::line);
    // The third argument is a right edge, not a width: with a 248-pixel row the line runs from 36
    // to 244, leaving 36 pixels on both sides of the window.
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (36, nameRow.getBottom(), nameRow.getWidth() - 4, nameRow.getBottom() + 1));

    // The hint is painted by the window and shows through the field's transparent background, so
    // it has to go as soon as editing starts.
    if (nameField.getText().isEmpty() && ! nameField.isBeingEdited())
    {
        g.setColour (Colours::hint);
        g.setFont (juce::Font (14.0f, juce::Font::italic));
        drawLine (g, "Enter name...", nameRow, juce::Justification::centred);
    }

    takeTop (area, 4);
    g.setColour (Colours::hint);
    g.setFont (plain (10.0f));
    drawLine (g, "Click to rename.", takeTop (area, 14), juce::Justification::centred);
    drawLine (g, "First two letters shown as chip, e.g. BA for 'Bass'.", takeTop (area, 14), juce::Justification::centred);

    paintChips (g);

    // The row is eaten from the left: 14 for the dot, 6 gap, 85 for the label and 8 gap, which
    // leaves 135 of 248 pixels for the meter.
    auto status = getStatusRow();
    const bool connected = processor.isConnected();
    paintStatusDot (g, status, connected);
    status.removeFromLeft (juce::jmin (14, status.getWidth()));
    status.removeFromLeft (juce::jmin (6, status.getWidth()));

    g.setFont (plain (12.0f));
    g.setColour (connected ? Colours::text : Colours::inactive);
    drawLine (g, connected ? "Connected" : "Disconnected", status.removeFromLeft (juce::jmin (85, status.getWidth())),
              juce::Justification::centredLeft);

    status.removeFromLeft (juce::jmin (8, status.getWidth()));
    const auto meter = status.withSizeKeepingCentre (status.getWidth(), juce::jmin (8, status.getHeight())).toFloat();
    g.setColour (Colours::chip);
    g.fillRoundedRectangle (meter, 4.0f);

    if (activityLevel > 0.01f)
    {
        // Both opacity and length follow the level: at 0.5 the bar covers half the meter with an
        // alpha of 102.
        const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (0.8f * activityLevel * 255.0f));
        g.setColour (Colours::accent.withAlpha (alpha));
        g.fillRoundedRectangle (meter.withWidth (juce::jmax (0.0f, activityLevel * meter.getWidth())), 4.0f);
    }

    // Asks for the row afresh, since `status` has been cut down by now.
    paintSeparator (g, getStatusRow());
}

void OrvantisReceiverEditor::paintChips (juce::Graphics& g)
{
    const auto current = processor.getDisplayName().trim();

    for (const auto& chip : chips)
    {
        // Case is ignored here but not in promote, so "bass" and "Bass" can both be presets and
        // then light up together.
        const bool selected = chip.name.equalsIgnoreCase (current);

        if (selected)
        {
            g.setColour (Colours::accent);
            g.fillRoundedRectangle (chip.bounds, 11.0f);
        }
        else
        {
            g.setColour (Colours::chip);
            g.fillRoundedRectangle (chip.bounds, 11.0f);
            g.setColour (Colours::line);
            g.drawRoundedRectangle (chip.bounds, 11.0f, 1.0f);
        }

        const auto textBox = chip.bounds.withTrimmedRight ((float) juce::roundToInt (juce::jmin (chip.bounds.getWidth(), 18.0f)));
        g.setColour (selected ? juce::Colours::white : Colours::chipText);
        g.setFont (selected ? bold (11.0f) : plain (11.0f));
        g.drawText (chip.name, textBox, juce::Justification::centred, true);

        g.setColour (selected ? Colours::selectedDeleteMark : Colours::deleteMark);
        g.setFont (plain (9.0f));
        // The mark is given as UTF-8 bytes and needs the explicit pointer type, because
        // juce::String takes a plain char pointer as ASCII.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), chip.deleteBounds, juce::Justification::centred, true);
    }
}

void OrvantisReceiverEditor::paintStatusDot (juce::Graphics& g, juce::Rectangle<int> row, bool connected)
{
    const auto cell = row.withWidth (juce::jmin (14, row.getWidth())).toFloat();
    const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre (cell.getCentre());

    if (connected)
    {
        g.setColour (Colours::glow);
        // The glow is 14 pixels across, which just fills the width of the dot's cell.
        g.fillEllipse (dot.expanded (2.0f));
        g.setColour (Colours::connected);
    }
    else
    {
        g.setColour (Colours::inactive);
    }

    g.fillEllipse (dot);
}

void OrvantisReceiverEditor::paintSeparator (juce::Graphics& g, juce::Rectangle<int> statusRow)
{
    const auto area = getLocalBounds().reduced (inset);
    const auto y = statusRow.getY() - juce::jmin (8, area.getHeight() - statusRow.getHeight());
    g.setColour (Colours::chip);
    g.fillRect (area.getX(), y, area.getWidth(), 1);
}

void OrvantisReceiverEditor::paintFullState (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (20);
    auto strip = takeTop (area, 60);
    takeTop (strip, 20);

    g.setColour (Colours::accent);
    g.setFont (bold (18.0f));
    drawLine (g, "Max 5 Receivers Reached", strip, juce::Justification::centred);

    takeTop (area, 8);
    g.setColour (Colours::notice);
    g.setFont (plain (12.0f));
    drawLine (g, "Orvantis supports up to 5 Receivers per session.", takeTop (area, 18), juce::Justification::centred);
    drawLine (g, "Remove one to use this instance.", takeTop (area, 18), juce::Justification::centred);

    auto status = getStatusRow();
    paintStatusDot (g, status, false);
    status.removeFromLeft (juce::jmin (14, status.getWidth()));
    status.removeFromLeft (juce::jmin (6, status.getWidth()));

    g.setColour (Colours::inactive);
    drawLine (g, "Waiting for free slot...", status, juce::Justification::centredLeft);

    paintSeparator (g, getStatusRow());
}

//==============================================================================
void OrvantisReceiverEditor::mouseDown (const juce::MouseEvent& event)
{
    // The chips are not painted in this state but still have their bounds, so clicks must be
    // ignored here.
    if (isInFullState())
        return;

    const auto position = event.getPosition().toFloat();

    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& chip = chips[i];

        // Tested before the chip itself, whose bounds contain the delete mark; the other order
        // would rename the receiver instead of deleting the preset.
        if (chip.deleteBounds.contains (position))
        {
            if ((int) i < presetNames.size())
                presetNames.remove ((int) i);

            savePresets();
            layoutPresetChips();
            repaint();
            // Has to leave the loop: the layout has rebuilt the vector, and `chip` no longer
            // refers to anything.
            return;
        }

        if (chip.bounds.contains (position))
        {
            processor.setDisplayName (chip.name);
            updateNameDisplay();
            return;
        }
    }
}

void OrvantisReceiverEditor::handleRename()
{
    // Cut first and trimmed after, so a cut that falls just behind a space leaves no trailing
    // space.
    const auto name = nameField.getText().substring (0, maxNameLength).trim();
    processor.setDisplayName (name);

    // An empty or default name still reaches the processor but never becomes a preset: "Receiver
    // 2" renames without adding a chip.
    if (name.isNotEmpty() && ! isDefaultName (name))
    {
        ReceiverNamePresets::promote (presetNames, name);
        savePresets();
        layoutPresetChips();
        repaint();
    }

    // Reads the name back from the processor, so the field shows what it now reports, or nothing
    // for a default name.
    updateNameDisplay();
}

void OrvantisReceiverEditor::timerCallback()
{
    // Checked at each tick, because slots can be taken or freed while the window is open.
    nameField.setVisible (! isInFullState());

    const auto received = processor.getLastReceiveTimeMs();

    // Any change of the time counts as activity; its size and direction do not matter.
    if (received != lastReceiveTimeSeen)
    {
        lastReceiveTimeSeen = received;
        activityLevel = 1.0f;
    }
    else
    {
        // After a message the level falls by a tenth per tick and drops below 0.01 at the 44th
        // quiet one, about 1.5 seconds later. It is then set to zero, since multiplying alone
        // would leave an ever smaller remainder.
        activityLevel *= 0.9f;
        if (activityLevel < 0.01f)
            activityLevel = 0.0f;
    }

    repaint();

    // Last: what the served events do may close this window.
    QueuedWindowEvents::serve();
}
