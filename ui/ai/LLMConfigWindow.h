#pragma once

#include "core/engines/BackgroundJobs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Configure AI/LLM Providers" window: the provider entries of the settings in a list, one
    of them in a form, with add, save, remove, a connection test and a help callout.

    Not modal. There is at most one in the process; it belongs to the component that opened it
    and is deleted with it (without onClose). The user closes it with its close button or
    Cancel, which calls onClose first. Its connection test is a background job of the window:
    closing the window cancels it and drops its result. Message thread only. */
class LLMConfigWindow : public juce::DocumentWindow, private juce::ComponentListener
{
public:
    class ConfigContent;

    /** Opens the window centred on `opener` and brings it to the front with keyboard focus, or
        brings the open one to the front (then `onClose` replaces the open window's callback
        only when it is given). The window is deleted when `opener` is. */
    static LLMConfigWindow* showFor (juce::Component& opener, std::function<void()> onClose = {});

    /** The open window, or null. */
    static LLMConfigWindow* getOpenWindow();

    ~LLMConfigWindow() override;

    float getDesktopScaleFactor() const override;
    void closeButtonPressed() override;

    /** Called when the user closes the window, before it goes away. */
    std::function<void()> onClose;

    ConfigContent& getContent() const noexcept { return *content; }

    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 450;

private:
    explicit LLMConfigWindow (juce::Component& opener);

    void componentBeingDeleted (juce::Component& component) override;

    // First, so the jobs retire before anything they report to goes.
    BackgroundJobs::Owner jobs;
    float scaleFactor = 1.0f;
    juce::Component::SafePointer<juce::Component> opener;
    ConfigContent* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LLMConfigWindow)
};
