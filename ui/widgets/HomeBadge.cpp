/*
 * Polls a predicate about thirty times a second and strokes a house in orange or faint grey
 * according to its answer.
 */
#include "ui/widgets/HomeBadge.h"

#include "ui/widgets/HouseIcon.h"

HomeBadge::HomeBadge()
{
    setTooltip ("Master Panel.\nThis is the Master (left panel). When the '+ Master' toggle in the top-right of the right panel "
                "is on, this icon lights up and the Master track plays together with the selected generation. Turn '+ Master' "
                "off to hear the generation alone.");
    startTimer (33);
}

HomeBadge::~HomeBadge()
{
    stopTimer();
}

void HomeBadge::paint (juce::Graphics& g)
{
    // The predicate is asked afresh, so the colour does not depend on isLit, which holds the last
    // polled answer; an unset predicate counts as unlit.
    const auto lit = isLitPredicate && isLitPredicate();
    HouseIcon::draw (g, getLocalBounds().toFloat(), juce::Colour (lit ? 0xffff8c00 : 0x40e8e8e8), 1.4f);
}

void HomeBadge::timerCallback()
{
    const auto lit = isLitPredicate ? isLitPredicate() : false;
    if (lit != isLit)
    {
        isLit = lit;
        repaint();
    }
}
