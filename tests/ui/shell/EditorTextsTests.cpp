#include "../UiTestSupport.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** True when `text` holds UTF-8 read byte by byte as Latin-1: a lead byte (U+00C2 to U+00F4)
    followed by a continuation byte (U+0080 to U+00BF), as "\xc3\x97" becomes "Ã\u0097". */
bool looksMisread (const juce::String& text)
{
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (previous >= 0xc2 && previous <= 0xf4 && c >= 0x80 && c <= 0xbf)
            return true;
        previous = c;
    }
    return false;
}

/** Every text a user can meet on `component` and its children, shown or not: labels, button
    texts, tooltips, list items and editable text, each with the component's place in the tree. */
void collectTexts (juce::Component& component, const juce::String& path, juce::StringPairArray& texts)
{
    const auto here = path + "/" + (component.getName().isNotEmpty() ? component.getName() : juce::String (typeid (component).name()));
    const auto add = [&] (const juce::String& what, const juce::String& text)
    {
        if (text.isNotEmpty())
            texts.set (here + " " + what + " #" + juce::String (texts.size()), text);
    };

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        add ("label", label->getText());
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        add ("button", button->getButtonText());
    if (auto* tooltip = dynamic_cast<juce::TooltipClient*> (&component))
        add ("tooltip", tooltip->getTooltip());
    if (auto* list = dynamic_cast<juce::ComboBox*> (&component))
        for (int i = 0; i < list->getNumItems(); ++i)
            add ("item", list->getItemText (i));
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        add ("text", editor->getText());

    for (auto* child : component.getChildren())
        collectTexts (*child, here, texts);

    // A tab container holds only the shown page as its child: every other page is walked too.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&component))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() == nullptr)
                collectTexts (*page, here + "/tab " + tabs->getTabNames()[i], texts);
}
} // namespace

TEST (EditorTexts, TheDetectorTellsMisreadUtf8FromRealText)
{
    EXPECT_TRUE (looksMisread (juce::String ("most notes \xc3\x97 most repeats.")));
    EXPECT_FALSE (looksMisread (juce::String::fromUTF8 ("most notes \xc3\x97 most repeats.")));
    EXPECT_FALSE (looksMisread (juce::String::fromUTF8 ("\xe2\x97\x8f MIDI \xe2\x80\x94 \xe2\x9c\xa6")));
    EXPECT_FALSE (looksMisread ("Plain ASCII"));
}

TEST (EditorTexts, NoLabelButtonTooltipOrItemOfTheWindowHoldsMisreadUtf8)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);

    juce::StringPairArray texts;
    collectTexts (editor, "", texts);
    ASSERT_GT (texts.size(), 100) << "the walk reaches the window's parts";

    for (const auto& key : texts.getAllKeys())
        EXPECT_FALSE (looksMisread (texts[key])) << key << ": " << texts[key];
}
