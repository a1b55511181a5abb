#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The two prompts a Generate click would send, each in a read-only monospaced editor under its
    title, with a Copy button that puts it on the clipboard. */
class PromptViewerComponent : public juce::Component
{
public:
    PromptViewerComponent (const juce::String& systemPrompt, const juce::String& userPrompt);
    ~PromptViewerComponent() override;

    juce::TextEditor& getSystemPromptEditor() noexcept { return systemPromptEditor; }
    juce::TextEditor& getUserPromptEditor() noexcept { return userPromptEditor; }
    juce::TextButton& getSystemCopyButton() noexcept { return systemCopyButton; }
    juce::TextButton& getUserCopyButton() noexcept { return userCopyButton; }

    /** How long a Copy button says "Copied!". */
    static constexpr int copiedMs = 1500;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpTitle (juce::Label& title);
    void setUpCopyButton (juce::TextButton& button, juce::TextEditor& source);
    void setUpEditor (juce::TextEditor& editor, const juce::String& text);

    juce::Label systemTitle { {}, "System Prompt:" };
    juce::TextButton systemCopyButton { "Copy" };
    juce::TextEditor systemPromptEditor;
    juce::Label userTitle { {}, "User Prompt:" };
    juce::TextButton userCopyButton { "Copy" };
    juce::TextEditor userPromptEditor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PromptViewerComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromptViewerComponent)
};
