/*
 * Dims its owner and shows a help text in a box near a target component, with optional links along
 * the bottom edge. showFor stores the text, links and target, then sizes the overlay;
 * layoutCallout derives the box, the pointer and the child positions, and paint only draws what it
 * left behind. A press outside the box, the close button or a plain Escape removes the overlay
 * from its parent without deleting it, so it can be shown again.
 */
#include "ui/widgets/OrvantisHelpOverlay.h"

#include "ui/widgets/HelpOverlayKeys.h"

OrvantisHelpOverlay::OrvantisHelpOverlay()
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

OrvantisHelpOverlay::~OrvantisHelpOverlay() = default;

void OrvantisHelpOverlay::showFor (juce::Component& owner, juce::Component* target, const juce::String& text, int wantedContentHeight,
                                   const std::vector<std::pair<juce::String, juce::URL>>& newLinks, juce::Colour linkColour)
{
    helpText = text;
    // Destroying the old link buttons also takes them off this component, so a repeated showing
    // does not pile them up.
    links.clear();
    contentHeight = wantedContentHeight;

    for (const auto& [linkText, address] : newLinks)
    {
        auto link = std::make_unique<juce::HyperlinkButton> (linkText, address);
        link->setColour (juce::HyperlinkButton::textColourId, linkColour);
        addAndMakeVisible (*link);
        links.push_back (std::move (link));
    }

    // Set before setBounds, because resized runs layoutCallout, which reads the target.
    targetComponent = target;
    setVisible (true);
    owner.addAndMakeVisible (this);
    setBounds (0, 0, owner.getWidth(), owner.getHeight());
    layoutCallout(); // also when the owner's size did not change since the last showing
    grabKeyboardFocus();
    repaint();
}

void OrvantisHelpOverlay::close()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void OrvantisHelpOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (! calloutBounds.contains (event.getPosition()))
        close();
}

bool OrvantisHelpOverlay::keyPressed (const juce::KeyPress& key)
{
    if (! HelpOverlayKeys::isPlainEscape (key))
        return false;

    close();
    return true;
}

void OrvantisHelpOverlay::resized()
{
    layoutCallout();
}

void OrvantisHelpOverlay::layoutCallout()
{
    const auto W = getWidth();
    const auto H = getHeight();

    if (auto* target = targetComponent.getComponent())
    {
        const auto t = getLocalArea (target, target->getLocalBounds());
        const auto cx = t.getX() + t.getWidth() / 2;
        const auto tb = t.getBottom();

        // The box is 420 wide from an owner width of 460 upwards, and 40 less than the owner below
        // that.
        const auto bw = juce::jmin (W, 460) - 40;
        auto x = cx - bw / 2;
        if (x < 10)
            x = 10;
        else if (x > W - bw - 10)
            x = W - bw - 10;

        // A height below 1 asks for the default of 520; links add 36 for their row.
        const auto wanted = (contentHeight < 1 ? 520 : contentHeight) + (links.empty() ? 0 : 36);
        const auto bh = juce::jmin (H - 40, wanted);
        // With H 600 and a 520 high box, a target ending at 40 needs 580 and fits below. One
        // ending at 100 needs 640, so the box moves to y 70, measured from the owner's bottom
        // edge.
        const auto above = tb + 10 + bh + 10 > H - 10;
        const auto y = above ? H - bh - 10 : tb + 10;

        pointerPath.clear();
        if (! above)
        {
            // The tip follows the target's centre but stays 20 pixels from the box's sides; the
            // inner jmax keeps the limits in order for a very narrow box.
            const auto px = (float) juce::jlimit (x + 20, juce::jmax (x + 20, x + bw - 20), cx);
            pointerPath.addTriangle (px - 8.0f, (float) y, px + 8.0f, (float) y, px, (float) (tb + 2));
        }

        calloutBounds = { x, y, bw, bh };
    }

    if (calloutBounds.getWidth() < 1 || calloutBounds.getHeight() < 1)
        return;

    const auto& box = calloutBounds;
    closeButton.setBounds (box.getRight() - closeButtonInset, box.getY() + 6, 22, 22);

    if (links.empty())
        return;

    // Links share the width equally: two in a 420 wide box get 194 each. The early return above
    // avoids dividing by zero.
    const auto lw = (box.getWidth() - 32) / (int) links.size();
    for (size_t i = 0; i < links.size(); ++i)
        links[i]->setBounds (box.getX() + 16 + (int) i * lw, box.getBottom() - 32, lw, 20);
}

void OrvantisHelpOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xaa000000));

    // Without a target only the backdrop is painted here.
    if (targetComponent == nullptr || calloutBounds.isEmpty())
        return;

    const auto box = calloutBounds.toFloat();
    g.setColour (juce::Colour (0x44000000));
    g.fillRoundedRectangle (box.expanded (3.0f), 8.0f);
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (juce::Colour (0x99ff8c00));
    g.drawRoundedRectangle (box, 6.0f, 1.5f);

    if (! pointerPath.isEmpty())
    {
        g.setColour (juce::Colour (0xffff8c00));
        g.fillPath (pointerPath);
    }

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (helpText, getTextArea(), juce::Justification::topLeft, 50);
}

juce::Rectangle<int> OrvantisHelpOverlay::getTextArea() const
{
    // The text ends left of the close button, so that its first line never runs under it.
    const auto& b = calloutBounds;
    // With links, the text ends 48 pixels above the box's bottom, 16 above the link row. The jmax
    // calls keep a tiny box from giving a negative size.
    return { b.getX() + 16, b.getY() + 16, juce::jmax (0, b.getWidth() - 16 - closeButtonInset - closeButtonGap),
             juce::jmax (0, b.getHeight() - 32 - (links.empty() ? 0 : 32)) };
}
