// Every text the shown window draws on its buttons and labels, laid out as it is drawn: no line
// break inside a word, no letter outside its control, no two texts over each other.

#include "../ShownEditor.h"
#include "../UiTestSupport.h"
#include "helpers/TestHome.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** One button's or label's text as its control draws it. */
struct DrawnText
{
    juce::Component* control = nullptr;
    juce::String text;
    std::vector<DrawnGlyph> glyphs;
};

juce::String textOf (juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return label->isBeingEdited() ? juce::String() : label->getText();
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText();
    return {};
}

/** Adds the drawn text of `component` and of every child inside it; a hidden component, with
    all inside it, is left out, so every text collected is shown in `window`. */
void collect (juce::Component& component, juce::Component& window, std::vector<DrawnText>& texts)
{
    if (&component != &window && ! component.isVisible())
        return;

    if (const auto text = textOf (component); text.trim().isNotEmpty() && ! component.getBounds().isEmpty())
    {
        if (auto glyphs = glyphsDrawnBy (component); ! glyphs.empty())
            texts.push_back ({ &component, text, std::move (glyphs) });
    }

    for (auto* child : component.getChildren())
        collect (*child, window, texts);
}

juce::String describe (const DrawnText& drawn)
{
    return "\"" + drawn.text + "\" (" + juce::String (typeid (*drawn.control).name()) + " " + drawn.control->getName() + ", "
        + drawn.control->getBounds().toString() + ")";
}

/** The drawn lines, top to bottom, each its characters from left to right. */
juce::StringArray linesOf (std::vector<DrawnGlyph> glyphs)
{
    std::sort (glyphs.begin(), glyphs.end(),
               [] (const DrawnGlyph& a, const DrawnGlyph& b)
               { return std::abs (a.baseline - b.baseline) > 0.5f ? a.baseline < b.baseline : a.ink.getX() < b.ink.getX(); });
    juce::StringArray lines;
    float baseline = -1.0e9f;
    for (const auto& glyph : glyphs)
    {
        if (std::abs (glyph.baseline - baseline) > 0.5f)
            lines.add ({});
        baseline = glyph.baseline;
        lines.getReference (lines.size() - 1) << juce::String::charToString (glyph.character);
    }
    return lines;
}

/** Where the drawn lines of `drawn` fail its text: a line that starts inside a word (a word
    broken across lines, or a text whose first letters are lost) and letters outside the
    control. Empty when the text reads as it should. */
juce::StringArray faultsOf (const DrawnText& drawn)
{
    juce::StringArray faults;
    const auto box = drawn.control->getLocalBounds().toFloat().expanded (1.0f);
    for (const auto& glyph : drawn.glyphs)
        if (! box.contains (glyph.ink))
        {
            faults.add (describe (drawn) + ": a letter lies outside its control");
            break;
        }

    // A parent cuts off what lies beyond its sides (its top and bottom are where it scrolls).
    for (auto* parent = drawn.control->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        const auto sides = drawn.control->getLocalArea (parent, parent->getLocalBounds().toFloat()).expanded (1.0f);
        const auto cutOff = std::any_of (drawn.glyphs.begin(), drawn.glyphs.end(),
                                         [&] (const DrawnGlyph& glyph)
                                         { return glyph.ink.getX() < sides.getX() || glyph.ink.getRight() > sides.getRight(); });
        if (cutOff)
        {
            faults.add (describe (drawn) + ": letters lie beyond the sides of " + juce::String (typeid (*parent).name()));
            break;
        }
    }

    // The text's characters without white space, and whether a word starts at each of them.
    juce::String letters;
    std::vector<bool> wordStarts;
    juce::juce_wchar previous = ' ';
    for (auto p = drawn.text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isWhitespace (c))
        {
            letters << juce::String::charToString (c);
            wordStarts.push_back (juce::CharacterFunctions::isWhitespace (previous) || previous == '-' || previous == '/');
        }
        previous = c;
    }

    int next = 0;
    for (auto line : linesOf (drawn.glyphs))
    {
        if (line.endsWith ("...") && letters.indexOf (next, line) < 0)
            line = line.dropLastCharacters (3);
        if (line.isEmpty())
            continue;
        const auto at = letters.indexOf (next, line);
        if (at < 0)
            return faults; // drawn from another text than the control's (a painted face): not ours to read
        if (! wordStarts[(size_t) at])
            faults.add (describe (drawn) + ": a line starts inside a word, at \"" + line + "\"");
        next = at + line.length();
    }
    return faults;
}

/** The ink of `drawn` in the window, within what its parents leave visible of it. */
juce::Rectangle<float> inkInWindow (const DrawnText& drawn, juce::Component& window)
{
    juce::Rectangle<float> ink;
    for (const auto& glyph : drawn.glyphs)
        ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);

    auto shown = window.getLocalArea (drawn.control, ink);
    for (auto* c = drawn.control; c != nullptr && c != &window; c = c->getParentComponent())
        shown = shown.getIntersection (window.getLocalArea (c, c->getLocalBounds().toFloat()));
    return shown;
}

bool isInside (juce::Component* inner, juce::Component* outer)
{
    return outer->isParentOf (inner);
}

/** Every fault of the window's shown texts: broken words, lost letters and texts over texts. */
juce::StringArray textFaultsOf (juce::Component& window)
{
    std::vector<DrawnText> texts;
    collect (window, window, texts);

    juce::StringArray faults;
    for (const auto& drawn : texts)
        faults.addArray (faultsOf (drawn));

    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            if (isInside (texts[i].control, texts[j].control) || isInside (texts[j].control, texts[i].control))
                continue;
            const auto overlap = inkInWindow (texts[i], window).getIntersection (inkInWindow (texts[j], window));
            if (overlap.getWidth() * overlap.getHeight() > 1.0f)
                faults.add (describe (texts[i]) + " runs into " + describe (texts[j]));
        }
    return faults;
}
} // namespace

TEST (WindowTextLayout, NoTextOfAnyTabBreaksAWordLosesLettersOrRunsIntoAnotherAtTheDefaultTheSmallestAndTheDoubleScaleWindow)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    for (const auto& c : { Case { 900, 600, 1.0f }, Case { 400, 300, 1.0f }, Case { 700, 500, 2.0f } })
    {
        ShownEditor shown (c.width, c.height);
        if (c.scale != 1.0f)
            shown.editor->setScaleFactor (c.scale);
        runPendingMessages();
        ASSERT_EQ (shown.editor->getWidth(), c.width);

        auto& tabs = shown.master().getTabs();
        for (int tab = 0; tab < tabs.getNumTabs(); ++tab)
        {
            tabs.setCurrentTabIndex (tab);
            runPendingMessages();
            for (const auto& fault : textFaultsOf (*shown.editor))
                ADD_FAILURE() << c.width << "x" << c.height << " at " << c.scale * 100.0f << " %, tab " << tabs.getTabNames()[tab] << ": "
                              << fault;
        }
    }
}
