#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PromptViewerComponent;

/** The "Generated Prompts" window: a resizable window on top of the others that shows the two
    prompts of a Generate click. Its close button deletes it. */
class PromptViewerWindow : public juce::DocumentWindow
{
public:
    /** Opens the window at 800 x 600 centred on `opener` (nullptr: on the screen), at the
        opener's display scale (at least 1). */
    PromptViewerWindow (const juce::String& systemPrompt, const juce::String& userPrompt, juce::Component* opener);
    ~PromptViewerWindow() override;

    PromptViewerComponent& getViewer();

    float getDesktopScaleFactor() const override { return scaleFactor; }
    void closeButtonPressed() override;

    /** The scale a window opened from `opener` takes: its approximate display scale, else that
        of the focused component or the active window, at least 1. */
    static float scaleFor (juce::Component* opener);

private:
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromptViewerWindow)
};
