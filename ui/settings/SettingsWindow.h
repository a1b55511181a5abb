#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SettingsContent;

/** The "Settings" window: a 500 x 500 desktop window, always on top, not resizable, centred on
    the panel that opened it. Every control saves its value as it changes, so closing only
    closes. Its scale factor is fixed when it opens. */
class SettingsWindow : public juce::DocumentWindow
{
public:
    /** Builds the window and shows it centred on `opener`. */
    explicit SettingsWindow (juce::Component& opener);
    ~SettingsWindow() override;

    /** Called once when the user closes the window (close button or Escape). */
    std::function<void()> onClose;

    static constexpr int width = 500;
    static constexpr int height = 500;

    /** Opens the provider window for this window, or brings the open one to the front; when it
        closes, the AI page lists the providers afresh. */
    void openProviderWindow();

    /** What makes the provider window (tests give their own); the provider window by default. */
    std::function<juce::DocumentWindow*(juce::Component& owner, std::function<void()> onClosed)> makeProviderWindow;

    juce::DocumentWindow* getProviderWindow() const noexcept { return providerWindow.getComponent(); }
    SettingsContent& getContent() const noexcept { return *content; }

    float getDesktopScaleFactor() const override { return scaleFactor; }
    void closeButtonPressed() override;

private:
    float scaleFactor;
    SettingsContent* content = nullptr;
    juce::Component::SafePointer<juce::DocumentWindow> providerWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
