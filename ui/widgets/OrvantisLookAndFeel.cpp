/*
 * Paints JUCE's standard controls in one dark, orange-accented style. The constructor fills the
 * look-and-feel's colour table, which inherited JUCE drawing and the findColour calls here read;
 * much of the rest paints straight from Palette, so changing a colour id does not restyle those
 * controls. Buttons, toggles, labels and tabs with an icon send their text through drawTextOf,
 * which trims the area to what the parents leave visible, has FittedText draw it and passes on
 * whether it was cut. It uses the font and colour already set on the Graphics, so callers set both
 * first. Outlines share reducedByHalfPixel, and the sliders share the two stroke helpers.
 */
#include "ui/widgets/OrvantisLookAndFeel.h"

#include "ui/widgets/FittedText.h"
#include "ui/widgets/HintedTypeface.h"
#include "ui/widgets/WindowFonts.h"

namespace
{
using Palette = OrvantisLookAndFeel::Palette;

// Takes 0xAARRGGBB, so the alpha byte comes first: 0x99ff8c00 is the accent at 0x99 = 153 of 255,
// or 60% opacity. Keeping colours as plain integers until here lets the palette be constexpr.
juce::Colour colour (juce::uint32 argb)
{
    return juce::Colour (argb);
}

// The rounded caps reach half the width past both points: a 6-pixel line covers 3 more pixels at
// each end.
void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.lineTo (to);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** What of `area` (in `control`'s coordinates) lies between the sides of all the control's
    parents, which cut off anything beyond them: a row laid out wider than its panel still shows
    whole words. Top and bottom are left alone, being where a parent scrolls. */
juce::Rectangle<int> withinParentsSides (juce::Component& control, juce::Rectangle<int> area)
{
    // The area only shrinks on the way up, so the narrowest ancestor decides. For an area of 0 to
    // 200 in a control at x = 150 of a 300-pixel parent, the parent's sides are -150 to 150 in the
    // control's coordinates, leaving 0 to 150.
    for (auto* parent = control.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        const auto sides = control.getLocalArea (parent, parent->getLocalBounds());
        const auto left = juce::jmax (area.getX(), sides.getX());
        const auto right = juce::jmin (area.getRight(), sides.getRight());
        // An area wholly beyond a parent's side gets zero width rather than a negative one;
        // drawTextOf tests for that empty result.
        area = { left, area.getY(), juce::jmax (0, right - left), area.getHeight() };
    }
    return area;
}

// Angles are in radians, clockwise from twelve o'clock, as JUCE's path arcs use them. The final
// true starts a new sub-path; without it a line would be drawn to the start of the arc.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle, float width)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// The LookAndFeel_V4 constructor has already installed its own colour scheme by now, so these
// values replace it.
OrvantisLookAndFeel::OrvantisLookAndFeel()
{
    setupColors();
}

OrvantisLookAndFeel::~OrvantisLookAndFeel() = default;

juce::Typeface::Ptr OrvantisLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A prepared face is returned as it is; only the face JUCE makes is wrapped here. The lookup
    // comes first so that a prepared face wins over JUCE's own choice.
    if (auto prepared = WindowFonts::findPrepared (font))
        return prepared;
    return HintedTypeface::wrap (juce::LookAndFeel_V4::getTypefaceForFont (font));
}

// A stroke is centred on its path, so a 1-pixel line needs half a pixel of room on both sides.
// Bounds of 100 by 20 at the origin become 99 by 19 at (0.5, 0.5), and the stroke then covers
// exactly 0 to 100 and 0 to 20.
juce::Rectangle<float> OrvantisLookAndFeel::reducedByHalfPixel (juce::Rectangle<float> bounds)
{
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
             juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
}

// Calling this again puts the listed ids back to the theme's values, overwriting any setColour
// made on this instance for them; ids outside the list keep what they have.
void OrvantisLookAndFeel::setupColors()
{
    const std::initializer_list<std::pair<int, juce::uint32>> colours {
        { juce::ResizableWindow::backgroundColourId, Palette::windowBackground },
        { juce::Label::textColourId, Palette::text },
        { juce::TextEditor::textColourId, Palette::text },
        { juce::TextEditor::backgroundColourId, Palette::darkField },
        { juce::TextEditor::outlineColourId, Palette::outline },
        { juce::TextEditor::focusedOutlineColourId, Palette::accent },
        { juce::TextButton::buttonColourId, Palette::controlFace },
        { juce::TextButton::buttonOnColourId, Palette::accent },
        { juce::TextButton::textColourOffId, Palette::text },
        { juce::TextButton::textColourOnId, Palette::text },
        { juce::ComboBox::backgroundColourId, Palette::controlFace },
        { juce::ComboBox::textColourId, Palette::text },
        { juce::ComboBox::outlineColourId, Palette::outline },
        { juce::ComboBox::arrowColourId, Palette::text },
        { juce::ComboBox::focusedOutlineColourId, Palette::accent },
        { juce::PopupMenu::backgroundColourId, Palette::darkField },
        { juce::PopupMenu::textColourId, Palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::accent },
        { juce::PopupMenu::highlightedTextColourId, Palette::text },
        { juce::Slider::backgroundColourId, Palette::darkField },
        { juce::Slider::trackColourId, Palette::controlFace },
        { juce::Slider::thumbColourId, Palette::accent },
        { juce::Slider::textBoxTextColourId, Palette::text },
        { juce::Slider::textBoxBackgroundColourId, Palette::darkField },
        { juce::Slider::textBoxOutlineColourId, Palette::outline },
        { juce::TableHeaderComponent::backgroundColourId, 0xff282828 },
        { juce::TableHeaderComponent::textColourId, Palette::text },
        { juce::TableHeaderComponent::outlineColourId, Palette::outline },
        { juce::ListBox::backgroundColourId, Palette::darkField },
        { juce::ListBox::outlineColourId, Palette::outline },
        { juce::ListBox::textColourId, Palette::text },
        { juce::ScrollBar::backgroundColourId, Palette::darkField },
        { juce::ScrollBar::thumbColourId, Palette::controlFace },
        { juce::ScrollBar::trackColourId, Palette::darkField },
        { juce::TabbedButtonBar::tabOutlineColourId, Palette::outline },
        { juce::TabbedButtonBar::tabTextColourId, Palette::text },
        { juce::TabbedButtonBar::frontOutlineColourId, Palette::accent },
        { juce::TabbedButtonBar::frontTextColourId, Palette::text },
        { juce::AlertWindow::backgroundColourId, 0xff242424 },
        { juce::AlertWindow::textColourId, Palette::text },
        { juce::AlertWindow::outlineColourId, Palette::outline },
        { juce::ToggleButton::textColourId, Palette::text },
        { juce::ToggleButton::tickColourId, Palette::accent },
        { juce::ToggleButton::tickDisabledColourId, Palette::disabledText },
        { juce::TooltipWindow::backgroundColourId, 0xff2d2d2d },
        { juce::TooltipWindow::textColourId, Palette::text },
        { juce::TooltipWindow::outlineColourId, Palette::smallOutline },
    };

    for (const auto& [id, argb] : colours)
        setColour (id, colour (argb));
}

//==============================================================================
void OrvantisLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                                         int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    g.setColour (colour (Palette::darkField));
    g.fillRect (x, y, width, height);

    // The thumb's start and size run along the scrolling axis; across it the thumb is inset by 2
    // pixels a side, so a 12-pixel bar gets an 8-pixel thumb.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x + 2, thumbStartPosition, width - 4, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y + 2, thumbSize, height - 4);

    // The idle thumb is the accent at 60% opacity, so the trough just painted shows through it;
    // hovering or dragging makes it solid.
    g.setColour (colour (isMouseOver || isMouseDown ? Palette::accent : 0x99ff8c00));
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
}

// The caller's background colour is ignored. Pressed or toggled on wins over hovered, so a button
// that is on keeps the accent under the mouse.
void OrvantisLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto face = colour (Palette::controlFace);
    if (shouldDrawButtonAsDown || button.getToggleState())
        face = colour (Palette::accent);
    else if (shouldDrawButtonAsHighlighted)
        face = colour (Palette::controlFaceHovered);

    // The cast selects the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that one and the 0 to 1 float overload. A disabled face is drawn at 128 of 255, about half
    // opacity, while the outline below stays solid.
    face = face.withAlpha ((juce::uint8) (button.isEnabled() ? 0xff : 0x80));

    const auto bounds = reducedByHalfPixel (button.getLocalBounds().toFloat());
    g.setColour (face);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (colour (Palette::outline));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
}

void OrvantisLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A missing property reads as a void var, which is what selects the default height.
    const auto& fontSize = button.getProperties()["fontSize"];
    const auto height = fontSize.isVoid() ? 13.0f : (float) (double) fontSize;

    g.setFont (juce::Font (height));
    g.setColour (getButtonTextColour (button));

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The side indent is half the shorter side, capped at a quarter of the width, and is halved
    // again where the button joins a neighbour. A 100 by 24 button has indents of 12 and 76 pixels
    // for text; joined on the left, it has 6 and 82.
    const auto half = juce::jmin (w, h) / 2;
    const auto leftIndent = juce::jmin (w / 4, half / (button.isConnectedOnLeft() ? 2 : 1));
    const auto rightIndent = juce::jmin (w / 4, half / (button.isConnectedOnRight() ? 2 : 1));
    const auto textWidth = w - leftIndent - rightIndent;

    // Each indent is at most a quarter of the width, so this happens only when the button has no
    // width. drawTextOf is then skipped, and with it the tooltip update.
    if (textWidth <= 0)
        return;

    // The vertical indent is 30% of the height up to 4 pixels: a height of 24 gives 4 and leaves
    // 16 for the text, a height of 10 gives 3 and leaves 4.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.3f));
    drawTextOf (g, button, button.getButtonText(), { leftIndent, yIndent, textWidth, h - 2 * yIndent }, juce::Justification::centred, 2);
}

// A virtual hook, so a subclass can recolour the text and keep drawButtonText's layout. The toggle
// state makes no difference here, and the button's own text colour ids are not consulted.
juce::Colour OrvantisLookAndFeel::getButtonTextColour (const juce::TextButton& button) const
{
    return colour (button.isEnabled() ? Palette::text : Palette::disabledText);
}

void OrvantisLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    // The box is centred vertically, at y = 4.85 in a 24-pixel button, and spans x = 4 to 18.3,
    // clear of the text that starts at 24. The inherited drawTickBox takes its colours from the
    // ToggleButton tick ids set in setupColors.
    constexpr float tickSize = 14.3f;
    const auto h = (float) button.getHeight();
    drawTickBox (g, button, 4.0f, (h - tickSize) * 0.5f, tickSize, tickSize, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.isEnabled() ? colour (Palette::text) : colour (Palette::disabledText).withMultipliedAlpha (0.5f));
    g.setFont (juce::Font (13.0f));
    // The 26 taken off the width is the 24 pixels left of the text plus 2 on the right; jmax keeps
    // a narrower button from giving a negative width.
    drawTextOf (g, button, button.getButtonText(), { 24, 0, juce::jmax (0, button.getWidth() - 26), button.getHeight() },
                juce::Justification::centredLeft, 10);
}

juce::AlertWindow* OrvantisLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                                           juce::Component* associatedComponent)
{
    auto* window =
        juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    // An alert is a window of its own with no parent to inherit a look from, so without this it
    // could use the default look-and-feel and miss drawAlertBox below.
    if (window != nullptr)
        window->setLookAndFeel (this);
    return window;
}

// The text arrives already laid out; this paints the box, then the icon, then the text on top,
// moved right when there is an icon.
void OrvantisLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                        juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setGradientFill (
        juce::ColourGradient::vertical (colour (0xff242424), bounds.getY(), colour (Palette::darkField), bounds.getBottom()));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (colour (Palette::outline));
    g.drawRoundedRectangle (reducedByHalfPixel (bounds), 6.0f, 1.0f);

    auto textBounds = textArea;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // The icon is at most 130 pixels and overhangs the top left corner by a tenth of its size:
        // a 150-pixel-high alert gets a 130-pixel icon at (-13, -13). With extra components or
        // more than two buttons it is also held to the text height plus 50, so a 40-pixel text
        // gives 90.
        auto iconSize = juce::jmin (130, alert.getHeight() + 20);
        if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
            iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

        const juce::Rectangle<float> iconRect ((float) (iconSize / -10), (float) (iconSize / -10), (float) iconSize, (float) iconSize);
        juce::Path icon;
        char character = '!';
        juce::uint32 iconColour = Palette::accent;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            // Apex at the top centre, then the bottom right and bottom left corners of the icon
            // square; the corners are rounded before the character is added, so the glyph keeps
            // its shape.
            icon.addTriangle (iconRect.getCentreX(), iconRect.getY(), iconRect.getRight(), iconRect.getBottom(), iconRect.getX(),
                              iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // Any type other than warning and info gets the question mark. Both use the accent at
            // 0x66 = 102 of 255, or 40% opacity, fainter than the solid warning.
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            iconColour = 0x66ff8c00;
            icon.addEllipse (iconRect);
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font (iconRect.getHeight() * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), iconRect.getX(), iconRect.getY(),
                              iconRect.getWidth(), iconRect.getHeight(), juce::Justification::centred, false);
        glyphs.createPath (icon);
        // The character was added to the same path as the shape, and with the even-odd rule an
        // area covered by both is left unfilled. The character therefore appears as a hole showing
        // the box behind it; non-zero winding could fill it in.
        icon.setUsingNonZeroWinding (false);

        g.setColour (colour (iconColour));
        g.fillPath (icon);

        // Moves the left edge 80 pixels to make room for the icon and takes the same 80 off the
        // width, so the right edge stays put.
        textBounds = { textArea.getX() + 80, textArea.getY(), textArea.getWidth() - 80, textArea.getHeight() };
    }

    // Looked up through the alert, so a colour set on a single window overrides the theme's.
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textBounds.toFloat());
}

void OrvantisLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An enabled editor is lighter than a disabled one, which sinks to the dark field colour. The
    // editor's own background colour id is not consulted.
    g.setColour (colour (editor.isEnabled() ? 0xff2e2e2e : Palette::darkField));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void OrvantisLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child component of the editor. A disabled editor
    // keeps the thin grey outline either way.
    const auto focused = editor.isEnabled() && editor.hasKeyboardFocus (true);
    g.setColour (colour (focused ? Palette::accent : Palette::outline));
    g.drawRoundedRectangle (reducedByHalfPixel ({ 0.0f, 0.0f, (float) width, (float) height }), 2.0f, focused ? 2.0f : 1.0f);
}

void OrvantisLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (colour (Palette::darkField));
    g.setColour (colour (Palette::outline));
    g.drawRect (0, 0, width, height, 1);
}

// Draws an item as a highlight, text and tick only; the sub-menu flag, shortcut text and icon that
// JUCE passes are not used.
void OrvantisLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                             bool isHighlighted, bool isTicked, bool, const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Centres a 1-pixel line: for a height of 11, d is 5, the middle row. The second jmin lets
        // the line shrink to nothing when the item has no height.
        const auto d = juce::jmin (area.getHeight(), juce::roundToInt ((float) area.getHeight() * 0.5f - 0.5f));
        g.setColour (colour (Palette::outline));
        g.fillRect (area.getX() + 5, area.getY() + d, juce::jmax (0, area.getWidth() - 10), juce::jmin (1, area.getHeight() - d));
        return;
    }

    const juce::Rectangle<int> r (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                  juce::jmax (0, area.getHeight() - 2));

    juce::Colour textToUse;
    // The order matters: an active highlighted item takes the theme's text colour even if it has
    // its own, because it sits on the accent fill. An item's own colour comes next, and applies to
    // inactive items too.
    if (isActive && isHighlighted)
    {
        g.setColour (colour (Palette::accent));
        g.fillRect (r);
        textToUse = colour (Palette::text);
    }
    else if (textColour != nullptr)
    {
        textToUse = *textColour;
    }
    else
    {
        textToUse = colour (isActive ? Palette::text : Palette::disabledText);
    }

    // A ticked item's text starts 20 pixels in rather than 5, to leave room for the tick.
    const auto indent = isTicked ? 20 : 5;
    g.setColour (textToUse);
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (text, r.getX() + indent, r.getY(), juce::jmax (0, r.getWidth() - indent), r.getHeight(),
                      juce::Justification::centredLeft, 1);

    if (isTicked)
    {
        // For an item 200 by 24 the tick gets 12 by 14 pixels, from x = 5 to 17, left of the text.
        // The inner jmax calls keep both sizes from going below zero in tiny items, and the tick
        // is scaled to fit with its proportions kept.
        const juce::Rectangle<float> tickArea ((float) area.getX() + 5.0f, (float) area.getY() + 5.0f,
                                               (float) (juce::jmax (8, juce::jmin (20, area.getWidth() - 2)) - 8),
                                               (float) (juce::jmax (8, area.getHeight() - 2) - 8));
        auto tick = getTickShape (1.0f);
        // An accent tick would vanish against the accent highlight, hence white there.
        g.setColour (isHighlighted ? juce::Colours::white : colour (Palette::accent));
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }
}

// Paints only the body and arrow; the box's text is a child Label, which drawLabel handles. The
// button rectangle JUCE passes is ignored.
void OrvantisLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                        juce::ComboBox& box)
{
    const auto bounds = reducedByHalfPixel ({ 0.0f, 0.0f, (float) width, (float) height });
    g.setColour (colour (isButtonDown ? Palette::controlFaceHovered : Palette::controlFace));
    g.fillRoundedRectangle (bounds, 4.0f);
    // Passing false counts only focus on the box itself, not on a child such as its label's
    // editor.
    g.setColour (colour (box.hasKeyboardFocus (false) ? Palette::accent : Palette::outline));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    const auto h2 = (float) (height / 2);
    const auto w = (float) width;
    juce::Path arrow;
    // The arrow is placed from the right edge, whatever the width: in a box of 100 by 24 it spans
    // x = 83 to 92, with its flat top at y = 10 and its tip at y = 15.
    arrow.addTriangle (w - 17.0f, h2 - 2.0f, w - 13.0f, h2 + 3.0f, w - 8.0f, h2 - 2.0f);
    g.setColour (colour (box.isEnabled() ? Palette::text : Palette::disabledText));
    g.fillPath (arrow);
}

// Unlike the buttons, labels take their background, text and outline from findColour, so colours
// set on a single label are honoured.
void OrvantisLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    // While a label is being edited its text editor shows the text, so drawing it here as well
    // would double it.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // As many whole lines as fit, and at least one: a 40-pixel area with a 15-pixel font gives
        // 40 / 15 = 2.67, so 2 lines.
        drawTextOf (g, label, label.getText(), textArea, label.getJustificationType(),
                    juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void OrvantisLookAndFeel::drawTextOf (juce::Graphics& g, juce::Component& control, const juce::String& text, juce::Rectangle<int> area,
                                      juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // The justification then works on the visible part: text centred in 0 to 200 of which only 0
    // to 150 shows is centred on 75, not 100.
    const auto shown = withinParentsSides (control, area);
    // With nothing visible the text counts as cut and the draw call is skipped by the short
    // circuit. The result is passed on whether or not it was cut, at every paint, so a resize is
    // taken into account on the next repaint.
    const auto cut = shown.isEmpty() || FittedText::draw (g, text, shown.toFloat(), justification, maximumLines, minimumHorizontalScale);
    FittedText::offerWholeText (control, text, cut);
}

void OrvantisLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                            const juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto horizontal = slider.isHorizontal();
    // The track is a quarter of the slider's thickness, up to 6 pixels, and the thumb is 2.5 times
    // the track: a thickness of 20 gives 5 and 12.5, and from 24 up it stays at 6 and 15.
    const auto trackWidth = juce::jmin (6.0f, 0.25f * (float) (horizontal ? height : width));

    // A vertical slider starts at the bottom, because y grows downwards, so the accent part rises
    // with the thumb. sliderPos is already a pixel coordinate along the axis, not a proportion as
    // in drawRotarySlider.
    const auto start = horizontal ? juce::Point<float> ((float) x, (float) y + (float) height * 0.5f)
                                  : juce::Point<float> ((float) x + (float) width * 0.5f, (float) (y + height));
    const auto end = horizontal ? juce::Point<float> ((float) (x + width), start.y) : juce::Point<float> (start.x, (float) y);
    const auto thumb = horizontal ? juce::Point<float> (sliderPos, start.y) : juce::Point<float> (start.x, sliderPos);

    g.setColour (colour (Palette::darkField));
    strokeLine (g, start, end, trackWidth);
    g.setColour (colour (Palette::accent));
    // Painted over the dark track and under the thumb, so the order of the three steps matters.
    // Only the thumb turns grey when the slider is disabled.
    strokeLine (g, start, thumb, trackWidth);

    const auto diameter = trackWidth * 2.5f;
    const auto thumbBounds = juce::Rectangle<float> (diameter, diameter).withCentre (thumb);
    g.setColour (colour (slider.isEnabled() ? Palette::text : Palette::disabledText));
    g.fillEllipse (thumbBounds);
    g.setColour (colour (Palette::outline));
    g.drawEllipse (thumbBounds, 1.0f);
}

void OrvantisLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto lineWidth = juce::jmin (8.0f, radius * 0.5f);
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto centre = bounds.getCentre();
    // sliderPos is a proportion from 0 to 1. With angles from 1.2 pi to 2.8 pi, a position of 0.5
    // gives 2 pi, straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (colour (Palette::controlFace));
    strokeArc (g, centre, arcRadius, rotaryStartAngle, rotaryEndAngle, lineWidth);

    // A disabled slider shows no accent arc, just the grey track and the thumb.
    if (slider.isEnabled())
    {
        g.setColour (colour (Palette::accent));
        strokeArc (g, centre, arcRadius, rotaryStartAngle, angle, lineWidth);
    }

    const auto thumbSize = lineWidth * 1.5f;
    // Rotary angles count from twelve o'clock but cos and sin from three o'clock, hence the
    // quarter turn taken off. Angle 0 gives cos = 0 and sin = -1, which puts the thumb right above
    // the centre.
    const juce::Point<float> thumbCentre (centre.x + arcRadius * std::cos (angle - juce::MathConstants<float>::halfPi),
                                          centre.y + arcRadius * std::sin (angle - juce::MathConstants<float>::halfPi));
    g.setColour (colour (Palette::text));
    g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (thumbCentre));
}

//==============================================================================
int OrvantisLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    auto& bar = button.getTabbedButtonBar();
    // Whole-pixel division: 3 tabs in a 400-pixel bar get 133 each, with 1 pixel left over. The
    // check for tabs also prevents a division by zero.
    if (bar.getWidth() > 0 && bar.getNumTabs() > 0)
        return bar.getWidth() / bar.getNumTabs();

    // Before the bar has a size, the width comes from the name in the same 14-point-high font
    // drawTabButton uses, plus 24 pixels of padding.
    return (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (button.getButtonText().trim())) + 24;
}

void OrvantisLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto area = button.getActiveArea();
    const auto areaF = area.toFloat();
    const auto front = button.isFrontTab();

    if (front)
    {
        // The accent at 0x40 = 64 of 255, about a quarter opacity, tints the front tab so that its
        // solid accent name stays readable on it.
        g.setColour (colour (0x40ff8c00));
        g.fillRoundedRectangle (areaF, 4.0f);
        g.setColour (colour (Palette::accent));
        g.drawRoundedRectangle (reducedByHalfPixel (areaF), 4.0f, 2.0f);
    }
    else
    {
        g.setColour (colour (isMouseOver ? 0xff555555 : 0xff4a4a4a));
        g.fillRoundedRectangle (areaF, 4.0f);
        g.setColour (colour (0xff555555));
        g.drawRoundedRectangle (reducedByHalfPixel (areaF), 4.0f, 1.0f);
    }

    const juce::Font font (14.0f);
    const auto name = button.getButtonText();
    g.setFont (font);
    g.setColour (colour (front ? Palette::accent : 0xffcccccc));

    auto* extra = button.getExtraComponent();
    auto* imageComponent = dynamic_cast<juce::ImageComponent*> (extra);
    // The extra component only carries the icon, which is painted below at a fixed place; left
    // visible, it would paint itself on the tab as well. Once hidden, repeating this at later
    // paints changes nothing.
    if (extra != nullptr)
        extra->setVisible (false);

    if (imageComponent == nullptr)
    {
        g.drawText (name, area, juce::Justification::centred, true);
        return;
    }

    // A tab too narrow for its icon and name keeps the icon at its left edge and fits the name
    // into the rest.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (name));
    // The group is a 16-pixel icon, a 4-pixel gap and the name. In a 133-pixel tab at 0 with a
    // 60-pixel name it starts at 66 - 40 = 26 and the name at 46. In a 60-pixel tab, 30 - 40 is
    // clamped to 0 and the name gets the 40 pixels from 20 on.
    const auto groupX = juce::jmax (area.getX(), area.getX() + area.getWidth() / 2 - (textWidth + 20) / 2);
    const auto image = imageComponent->getImage();
    // With no valid image the icon's space stays empty and the name does not move.
    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> ((float) groupX, (float) (area.getY() + area.getHeight() / 2 - 8), 16.0f, 16.0f),
                     juce::RectanglePlacement::stretchToFit);
    const auto textX = groupX + 20;
    drawTextOf (g, button, name, { textX, area.getY(), juce::jmin (textWidth + 2, area.getRight() - textX), area.getHeight() },
                juce::Justification::centredLeft, 1);
}

// Left empty on purpose: it replaces the base class's painting behind the front tab, as
// drawTabButton already marks that tab.
void OrvantisLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void OrvantisLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto width = header.getWidth();
    const auto height = header.getHeight();
    g.fillAll (colour (0xff282828));
    g.setColour (colour (Palette::outline));
    g.fillRect (0, height - 1, width, 1);

    // The count and getColumnPosition both go by visible columns, so hidden ones get no divider.
    // Each divider is the column's last pixel column, stopping short of the top edge and the
    // bottom line.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).getRight() - 1, 2, 1, height - 4);
}

void OrvantisLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int,
                                                 int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // Pressed wins over hovered; with neither, the background painted by drawTableHeaderBackground
    // stays visible.
    if (isMouseDown)
        g.fillAll (colour (0xffd47400));
    else if (isMouseOver)
        g.fillAll (colour (Palette::controlFaceHovered));

    const auto forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const auto backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    const auto sorted = forwards || backwards;

    g.setColour (colour (Palette::text));
    g.setFont (juce::Font (14.0f));
    // A sorted column gives up 20 pixels instead of 6: at a width of 100 the name ends at 84, just
    // where the triangle starts.
    g.drawText (columnName, 4, 2, width - (sorted ? 20 : 6), height - 4, juce::Justification::centredLeft, true);

    if (! sorted)
        return;

    const auto top = (float) ((height - 8) / 2);
    const auto w = (float) width;
    juce::Path triangle;
    // Forwards points up and backwards down, in a box 12 wide and 8 high; if both flags were set,
    // forwards would win.
    if (forwards)
        triangle.addTriangle (w - 10.0f, top, w - 4.0f, top + 8.0f, w - 16.0f, top + 8.0f);
    else
        triangle.addTriangle (w - 16.0f, top, w - 4.0f, top, w - 10.0f, top + 8.0f);
    g.setColour (colour (Palette::accent));
    g.fillPath (triangle);
}

//==============================================================================
void OrvantisLookAndFeel::drawPrimaryButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, bool isEnabled,
                                             bool isHovered, bool isPressed)
{
    // The colours of one button state, kept together so that a single choice below sets all four.
    struct Look
    {
        juce::uint32 top, bottom, outline, text;
    };

    // The order of the tests is the priority: disabled hides pressed and hovered, and pressed
    // hides hovered. Hovering lightens the gradient and pressing darkens it.
    const auto look = ! isEnabled ? Look { 0xff3a3a3a, 0xff2a2a2a, 0xff4a4a4a, Palette::disabledText }
        : isPressed               ? Look { 0xff3a5a7a, 0xff2a4a6a, 0xff5a8aba, 0xffffffff }
        : isHovered               ? Look { 0xff5a8aba, 0xff4a7aaa, 0xff5a8aba, 0xffffffff }
                                  : Look { 0xff4a7aaa, 0xff3a6a9a, 0xff5a8aba, 0xffffffff };

    g.setGradientFill (juce::ColourGradient::vertical (colour (look.top), bounds.getY(), colour (look.bottom), bounds.getBottom()));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (colour (look.outline));
    g.drawRoundedRectangle (reducedByHalfPixel (bounds), 4.0f, 1.0f);

    g.setColour (colour (look.text));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // Draws a single line, ended with an ellipsis when too long. It does not go through
    // drawTextOf, as there is no control here to carry a tooltip.
    g.drawText (text, bounds, juce::Justification::centred, true);
}
