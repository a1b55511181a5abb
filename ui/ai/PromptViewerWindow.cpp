/*
 * Wraps the prompt viewer in a desktop window that shows itself at the end of its constructor. It
 * must be created with new, since closing it runs delete this.
 */
#include "ui/ai/PromptViewerWindow.h"

#include "ui/ai/PromptViewerComponent.h"

PromptViewerWindow::PromptViewerWindow (const juce::String& systemPrompt, const juce::String& userPrompt, juce::Component* opener)
    : juce::DocumentWindow ("Generated Prompts", juce::Colour (0xff232323), juce::DocumentWindow::allButtons),
      scaleFactor (scaleFor (opener))
{
    setUsingNativeTitleBar (true);
    setContentOwned (new PromptViewerComponent (systemPrompt, userPrompt), false);
    setResizable (true, false);
    setAlwaysOnTop (true);
    centreAroundComponent (opener, 800, 600);
    setVisible (true);
}

PromptViewerWindow::~PromptViewerWindow() = default;

PromptViewerComponent& PromptViewerWindow::getViewer()
{
    // The cast holds because the constructor installs this type of content; another component in
    // its place would make the dereference invalid.
    return *dynamic_cast<PromptViewerComponent*> (getContentComponent());
}

void PromptViewerWindow::closeButtonPressed()
{
    delete this;
}

float PromptViewerWindow::scaleFor (juce::Component* opener)
{
    auto* reference = opener;
    if (reference == nullptr)
        reference = juce::Component::getCurrentlyFocusedComponent();
    if (reference == nullptr)
        reference = juce::TopLevelWindow::getActiveTopLevelWindow();

    const float scale = reference != nullptr ? juce::Component::getApproximateScaleFactorForComponent (reference) : 1.0f;
    // A scale of 1.5 passes through, while 0.75, or no reference component at all, gives 1.
    return juce::jmax (1.0f, scale);
}
