/*
 * Draws a dimmed help sheet over the component it is shown on and lays out its three panels from
 * two measurements that the caller passes in. showOver stores those before sizing the overlay, and
 * getRegions turns them into rectangles on each paint, so no layout is cached. paint then works
 * back from the rectangles to place the arrows, which ties its arithmetic to the margins used in
 * getRegions. The close button, a mouse press and Escape all end in close.
 */
#include "ui/widgets/WorkflowHelpOverlay.h"

#include "ui/widgets/HelpOverlayKeys.h"

namespace
{
const char* const recordText =
    "This is the Master - your source material.\n\nREC button: Record MIDI from DAW or keyboard\nOr drag a MIDI file into the Piano Roll\n"
    "Or record audio (auto-transcribed to MIDI)\nSparkle (+) button: Create from Scratch (no input needed)\n\n"
    "Piano Roll: View notes, delete notes, fold/unfold button,\ndrag the looped region back to your DAW";

const char* const configureText =
    "Easy - Quick one-click transformations\nPro - Pick transformation cards\nAI - Write natural language prompts\n"
    "ChordFit - Fit notes to chord progressions\nBand - Generate full band arrangements\n\n"
    "Select number of variations with 1-2-3-4 chips,\nthen click Generate to create variations.";

const char* const resultsText =
    "All generated variations appear in this panel.\n\nReceiver Plugin: Route variations to separate\ntracks in your DAW via Orvantis Receiver plugin\n\n"
    "Toggles:\n- Receiver Plugin: on/off communication with receiver\n- Sync: DAW sync on/off\n- + Master: Play Master input together with variation\n"
    "- Group by Source: Sort by Algorithm/LLM/ChordFit\n- Group by Receiver: Sort by receiver channel\n\n"
    "Buttons:\n- Play/Drag/Star/Export: Control each variation\n- Checkboxes: 'Play Selected' or 'Delete Selected'\n"
    "- Stop All: Stop playback and reset connections";

// The jmax calls keep the text boxes from getting a negative width or height when the region is
// smaller than its insets.
void paintRegion (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& number, const juce::String& title, const juce::String& text)
{
    const auto area = r.toFloat();
    g.setColour (juce::Colour (0x66242424));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (juce::Colour (0xffff8c00));
    g.drawRoundedRectangle (area, 8.0f, 2.0f);

    // The badge is filled with the orange still set from the outline, so moving the setColour
    // calls changes its colour.
    const juce::Rectangle<float> circle ((float) r.getX() + 12.0f, (float) r.getY() + 12.0f, 28.0f, 28.0f);
    g.fillEllipse (circle);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (number, circle, juce::Justification::centred, false);

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (title, r.getX() + 48, r.getY() + 10, juce::jmax (0, r.getWidth() - 48), 28, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xcccccccc));
    g.setFont (juce::Font (15.0f));
    g.drawFittedText (text, r.getX() + 16, r.getY() + 64, juce::jmax (0, r.getWidth() - 32), juce::jmax (0, r.getHeight() - 80),
                      juce::Justification::topLeft, 20);
}

// Uses the colour already set on g. The shaft stops 10 short of the tip while the head is 12 tall,
// so they overlap by 2: from y 335 to 355 the shaft covers 335 to 345 and the head 343 to 355.
void paintVerticalArrow (juce::Graphics& g, juce::Point<int> a, juce::Point<int> b)
{
    const auto c = (float) ((a.x + b.x) / 2);
    g.fillRect (juce::Rectangle<float> (c - 1.0f, (float) a.y, 3.0f, (float) (b.y - a.y - 10)));
    juce::Path head;
    head.addTriangle (c - 8.0f, (float) b.y - 12.0f, c + 8.0f, (float) b.y - 12.0f, c, (float) b.y);
    g.fillPath (head);
}

void paintHorizontalArrow (juce::Graphics& g, juce::Point<int> a, juce::Point<int> b)
{
    const auto c = (float) ((a.y + b.y) / 2);
    g.fillRect (juce::Rectangle<float> ((float) a.x, c - 1.0f, (float) (b.x - a.x - 10), 3.0f));
    juce::Path head;
    head.addTriangle ((float) b.x - 12.0f, c - 8.0f, (float) b.x - 12.0f, c + 8.0f, (float) b.x, c);
    g.fillPath (head);
}
} // namespace

WorkflowHelpOverlay::WorkflowHelpOverlay()
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    closeButton.setLookAndFeel (&lookAndFeel);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

WorkflowHelpOverlay::~WorkflowHelpOverlay()
{
    // lookAndFeel is declared after closeButton and so is destroyed before it; the button has to
    // let go of it first.
    closeButton.setLookAndFeel (nullptr);
}

void WorkflowHelpOverlay::showOver (juce::Component& topLevel, int masterPanelWidthToUse, int tabAreaTopToUse)
{
    masterPanelWidth = masterPanelWidthToUse;
    tabAreaTop = tabAreaTopToUse;
    // Adding comes before grabKeyboardFocus because a component must be on screen to take the
    // focus, and Escape arrives only with it. Passing a pointer leaves ownership with the caller.
    topLevel.addAndMakeVisible (this);
    setBounds (topLevel.getLocalBounds());
    grabKeyboardFocus();
    repaint();
}

void WorkflowHelpOverlay::close()
{
    // Without a parent this does nothing, so closing twice is harmless.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void WorkflowHelpOverlay::mouseDown (const juce::MouseEvent&)
{
    close();
}

bool WorkflowHelpOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer other keys to the parent components.
    if (! HelpOverlayKeys::isPlainEscape (key))
        return false;

    close();
    return true;
}

void WorkflowHelpOverlay::resized()
{
    closeButton.setBounds (getWidth() - 36, 8, 28, 28);
}

std::array<juce::Rectangle<int>, 3> WorkflowHelpOverlay::getRegions() const
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto L = masterPanelWidth > 0 ? masterPanelWidth : W * 55 / 100;
    // T is the height of the first region, not a position: the region starts at 50 and so ends at
    // tabAreaTop - 10, 30 above Y2. The fixed values keep that gap, 50 + 280 = 330 against 360, as
    // if tabAreaTop were 340.
    const auto T = tabAreaTop > 0 ? tabAreaTop - 60 : 280;
    const auto Y2 = tabAreaTop > 0 ? tabAreaTop + 20 : 360;

    // Both columns end 36 above the bottom edge, leaving room for the closing hint, and L lies in
    // the middle of the 32 wide gap between them.
    return { juce::Rectangle<int> (16, 50, L - 32, T),
             juce::Rectangle<int> (16, Y2, L - 32, H - Y2 - 36),
             juce::Rectangle<int> (L + 16, 50, W - L - 32, H - 86) };
}

void WorkflowHelpOverlay::paint (juce::Graphics& g)
{
    const auto W = getWidth();
    const auto H = getHeight();
    g.fillAll (juce::Colour (0xbb000000));

    const auto regions = getRegions();
    paintRegion (g, regions[0], "1", "RECORD / INPUT", recordText);
    paintRegion (g, regions[1], "2", "CONFIGURE", configureText);
    paintRegion (g, regions[2], "3", "RESULTS", resultsText);

    // These undo the offsets of getRegions, so a changed margin there must be changed here too.
    const auto L = regions[2].getX() - 16;
    const auto T = regions[0].getHeight();
    const auto Y2 = regions[1].getY();

    g.setColour (juce::Colour (0xff808080));
    paintVerticalArrow (g, { (L - 32) / 2 + 16, T + 55 }, { (L - 32) / 2 + 16, Y2 - 5 });
    // The two ends have different heights, the middles of regions 2 and 3, and the arrow is drawn
    // level at their average: with H = 800 and Y2 = 360 these are 562 and 407, giving 484.
    paintHorizontalArrow (g, { L - 11, Y2 + (H - Y2 - 36) / 2 }, { L + 11, 50 + (H - 86) / 2 });

    const auto s = juce::jmin (30, H);
    g.setColour (juce::Colour (0xaae8e8e8));
    g.setFont (juce::Font (12.0f));
    g.drawText ("Click anywhere to close", 0, H - s, W, s, juce::Justification::centred, true);
}
