#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The alert windows of the provider window: a title, one sentence, an icon and one "OK" button
    on the Return key, in the theme, always on top. Shown without blocking: the alert
    is modal to the plug-in's windows but returns at once and deletes itself when dismissed. */
struct ProviderWindowAlerts
{
    /** The alert as it will be shown, not yet visible (what a screenshot renders). */
    static std::unique_ptr<juce::AlertWindow> make (juce::LookAndFeel& look, juce::MessageBoxIconType icon, const juce::String& title,
                                                    const juce::String& message);

    /** Shows the alert in a theme of its own (it is deleted after the window that opened it);
        returns at once. */
    static void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** Dismisses the alerts still open: the provider window that asked for them closes, and an
        alert left behind would stay modal, keeping every other window of the plug-in from its
        clicks (the provider window's title bar still closes it while an alert is up). */
    static void dismissOpenAlerts();

    /** The OK/Cancel question, answered later through `onResult` (true for OK). */
    static void confirm (const juce::String& title, const juce::String& message, juce::Component* associated,
                         std::function<void (bool)> onResult);
};
