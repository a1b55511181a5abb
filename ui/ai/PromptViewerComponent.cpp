/*
 * Builds two matching blocks of title, copy button and read-only text, and stacks them to fill the
 * component. The constructor runs the same three set-up helpers for each block, pairing each
 * button with the editor it copies from. The layout hands out the height from top to bottom, and
 * each part takes no more than what is left, so a small window gives no negative sizes.
 */
#include "ui/ai/PromptViewerComponent.h"

PromptViewerComponent::PromptViewerComponent (const juce::String& systemPrompt, const juce::String& userPrompt)
{
    setUpTitle (systemTitle);
    setUpCopyButton (systemCopyButton, systemPromptEditor);
    setUpEditor (systemPromptEditor, systemPrompt);
    setUpTitle (userTitle);
    setUpCopyButton (userCopyButton, userPromptEditor);
    setUpEditor (userPromptEditor, userPrompt);
}

PromptViewerComponent::~PromptViewerComponent() = default;

void PromptViewerComponent::setUpTitle (juce::Label& title)
{
    title.setFont (juce::Font (14.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    addAndMakeVisible (title);
}

void PromptViewerComponent::setUpCopyButton (juce::TextButton& button, juce::TextEditor& source)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3a3a));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe8e8e8));
    // The captured button and editor are members of this component, so the check on the weak
    // reference covers the button too: the delayed reset may arrive after the viewer was closed.
    button.onClick = [this, &button, &source]
    {
        juce::SystemClipboard::copyTextToClipboard (source.getText());
        button.setButtonText ("Copied!");
        juce::WeakReference<PromptViewerComponent> self (this);
        juce::Timer::callAfterDelay (copiedMs,
                                     [self, &button]
                                     {
                                         if (self != nullptr)
                                             button.setButtonText ("Copy");
                                     });
    };
    addAndMakeVisible (button);
}

void PromptViewerComponent::setUpEditor (juce::TextEditor& editor, const juce::String& text)
{
    editor.setMultiLine (true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (true);
    // Font and text colour have to be set before setText, because the editor applies them to text
    // added afterwards and not to text it already holds.
    editor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe8e8e8));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    editor.setText (text, false);
    editor.setScrollToShowCursor (true);
    addAndMakeVisible (editor);
}

void PromptViewerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
}

void PromptViewerComponent::resized()
{
    const int W = juce::jmax (0, getWidth() - 32);
    // Height still to hand out between the 16 pixel margins; both helpers below subtract what they
    // take from it.
    int rest = juce::jmax (0, getHeight() - 32);
    const int copyWidth = juce::jmin (80, W);
    const int copyX = 16 + W - copyWidth;

    const auto titleRow = [&] (juce::Label& title, juce::TextButton& copy, int y)
    {
        const int h = juce::jmin (24, rest);
        copy.setBounds (copyX, y, copyWidth, h);
        title.setBounds (16, y, juce::jmax (0, copyX - 8 - 16), h);
        rest -= h;
        return y + h;
    };
    const auto gap = [&] (int y, int wanted)
    {
        const int h = juce::jmin (wanted, rest);
        rest -= h;
        return y + h;
    };

    int y = titleRow (systemTitle, systemCopyButton, 16);
    y = gap (y, 8);
    // Half of the remainder less 16, never negative. At 800 by 600, 536 pixels are left here, so
    // this editor gets 252; the gap, title row and gap after it take 56, and the user prompt gets
    // the last 228, ending at 584.
    const int systemHeight = juce::jmax (0, juce::jmin (rest, rest / 2 - 16));
    systemPromptEditor.setBounds (16, y, W, systemHeight);
    rest -= systemHeight;
    y += systemHeight;
    y = gap (y, 24);
    y = titleRow (userTitle, userCopyButton, y);
    y = gap (y, 8);
    userPromptEditor.setBounds (16, y, W, rest);
}
