/*
 * Draws the strip of keys beside the notes, taking row heights and pitches from PianoRollRows so
 * that the keys follow its rows. paint chooses between flat keys, one plain bar per row, and
 * piano-shaped keys with short black ones. Nothing is kept between calls: the pressed pitch is
 * passed in each time, and a negative one means no key is pressed. Rows are drawn from x = 0, so
 * the strip has to begin at the left edge.
 */
#include "ui/views/PianoRollKeyboard.h"

#include <cmath>

void PianoRollKeyboard::paint (juce::Graphics& g, juce::Rectangle<int> strip, const PianoRollRows& rows, int pressedKeyPitch)
{
    const auto layout = rows.layout ((float) strip.getHeight());
    if (strip.isEmpty() || layout.rows <= 0)
        return;

    // The piano shape joins each black key to the rows next to it, which holds only while the rows
    // run through all semitones. Folded rows can put distant pitches side by side, and rows under
    // 4 pixels leave little room for the shape, so both get flat bars.
    if (rows.isFolded() || layout.rowHeight < 4.0f)
        paintFoldedKeys (g, strip, rows, layout, pressedKeyPitch);
    else
        paintPianoKeys (g, strip, rows, layout, pressedKeyPitch);
}

void PianoRollKeyboard::paintFoldedKeys (juce::Graphics& g, juce::Rectangle<int> strip, const PianoRollRows& rows,
                                         const PianoRollRows::Layout& layout, int pressedKeyPitch)
{
    const auto rowH = layout.rowHeight;
    const auto ky = (float) strip.getY();
    const auto kw = (float) strip.getWidth();
    g.setFont (juce::Font (rowH >= 16.0f ? 10.0f : 8.0f));

    for (int row = 0; row < layout.rows; ++row)
    {
        const auto pitch = rows.pitchOfRow (row);
        const auto top = ky + row * rowH;
        // The pressed colour is tested first and replaces the key's own, unlike the translucent
        // tint of the piano-shaped keys.
        const auto colour = pitch == pressedKeyPitch ? 0xffff8c00 : (PianoRollRows::isBlackKey (pitch) ? 0xff2a2a2a : 0xff8a8a8a);
        g.setColour (juce::Colour ((juce::uint32) colour));
        g.fillRect (juce::Rectangle<float> (0.0f, top, kw, rowH));

        g.setColour (juce::Colour (0xff1a1a1a));
        g.fillRect (0, (int) std::floor (top), strip.getWidth(), 1);

        if (rowH >= 12.0f)
        {
            g.setColour (juce::Colour (0xffe8e8e8));
            g.drawText (PianoRollRows::noteName (pitch), juce::Rectangle<float> (0.0f, top, kw, rowH), juce::Justification::centred, true);
        }
    }
}

void PianoRollKeyboard::paintPianoKeys (juce::Graphics& g, juce::Rectangle<int> strip, const PianoRollRows& rows,
                                        const PianoRollRows::Layout& layout, int pressedKeyPitch)
{
    const auto rowH = layout.rowHeight;
    const auto ky = strip.getY();
    const auto kw = strip.getWidth();
    const auto bottom = strip.getBottom();
    const auto half = kw / 2;
    // Integer arithmetic: a strip 64 wide gives a half of 32 and an inset of 32 * 3 / 16 = 6, so
    // the shaded part of a black key runs from 6 to 32. The minimum of 1 keeps an edge on very
    // narrow strips.
    const auto inset = juce::jmax (1, half * 3 / 16);

    // Each row ends where the next begins, so rounding leaves neither gaps nor overlaps: with rows
    // of 10.5 the tops are 0, 10, 21 and 31, and the heights 10, 11 and 10. The last row is
    // stretched to the strip's bottom to take up the remainder.
    const auto rowTop = [&] (int row) { return ky + (int) std::floor (row * rowH); };
    const auto rowBottom = [&] (int row) { return row + 1 >= layout.rows ? bottom : rowTop (row + 1); };

    g.setColour (juce::Colour (0xff8a8a8a));
    g.fillRect (strip);

    for (int row = 0; row < layout.rows; ++row)
    {
        const auto pitch = rows.pitchOfRow (row);
        const auto top = rowTop (row);
        const auto height = rowBottom (row) - top;

        if (PianoRollRows::isBlackKey (pitch))
        {
            g.setColour (juce::Colours::black);
            // The line crosses the full width, but the two fills below cover its left half. What
            // remains on the right is the border between the white keys on either side.
            g.fillRect (0, top + height / 2, kw, 1);
            g.fillRect (0, top, inset, height);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5a), (float) inset, 0.0f,
                                                     juce::Colour (0xff0a0a0a), (float) half, 0.0f, false));
            g.fillRect (inset, top, half - inset, height);
        }
        else if (pitch % 12 == 4 || pitch % 12 == 11)
        {
            g.setColour (juce::Colours::black);
            g.fillRect (0, top, kw, 1);
        }
    }

    // Tinted after the keys but before the names, so the tint does not wash over the text. The
    // frame comes last and stays whole.
    paintPressedKey (g, strip, rows, layout, pressedKeyPitch);

    if (rowH >= 12.0f)
    {
        g.setFont (juce::Font (rowH >= 16.0f ? 12.0f : 10.0f));
        g.setColour (juce::Colour (0xff1a1a1a));
        for (int row = 0; row < layout.rows; ++row)
        {
            const auto pitch = rows.pitchOfRow (row);
            if (PianoRollRows::isBlackKey (pitch))
                continue;
            const auto top = rowTop (row);
            g.drawText (PianoRollRows::noteName (pitch), half, top, kw - half, rowBottom (row) - top, juce::Justification::centred, true);
        }
    }

    g.setColour (juce::Colours::black);
    g.drawRect (strip, 1);
}

void PianoRollKeyboard::paintPressedKey (juce::Graphics& g, juce::Rectangle<int> strip, const PianoRollRows& rows,
                                         const PianoRollRows::Layout& layout, int pressedKeyPitch)
{
    // No key is tinted for a negative pitch or for one whose row is not in the layout.
    const auto row = pressedKeyPitch >= 0 ? rows.rowOfPitch (pressedKeyPitch) : -1;
    if (row < 0 || row >= layout.rows)
        return;

    const auto kw = strip.getWidth();
    const auto half = kw / 2;
    // The rounding must match paintPianoKeys, or the tint would miss the key's edges by a pixel.
    const auto rowTop = [&] (int r) { return strip.getY() + (int) std::floor (r * layout.rowHeight); };
    const auto rowBottom = [&] (int r) { return r + 1 >= layout.rows ? strip.getBottom() : rowTop (r + 1); };
    const auto top = rowTop (row);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
    if (PianoRollRows::isBlackKey (pressedKeyPitch))
    {
        // A black key's body stops at the half, so its tint does too.
        g.fillRect (0, top, half, rowBottom (row) - top);
        return;
    }

    g.fillRect (0, top, kw, rowBottom (row) - top);

    // Right of the black keys a white key also owns the half of each black neighbour next to it.
    if (row > 0 && PianoRollRows::isBlackKey (rows.pitchOfRow (row - 1)))
    {
        // Stops at the border line drawn through the black row. With rows of 16 and the white
        // key's top at 32, the black row above starts at 16, so the middle is 24 and the tint
        // covers 24 to 32.
        const auto middle = (rowTop (row - 1) + top) / 2;
        g.fillRect (half, middle, kw - half, top - middle);
    }
    if (row + 1 < layout.rows && PianoRollRows::isBlackKey (rows.pitchOfRow (row + 1)))
    {
        const auto below = rowTop (row + 1);
        // The same below: a black row from 48 to 64 has its middle at 56, so 48 to 56 is tinted.
        const auto middle = (below + rowBottom (row + 1)) / 2;
        g.fillRect (half, below, kw - half, middle - below);
    }
}
