#include "ui/widgets/WindowDesktop.h"

WindowDesktop::WindowDesktop()
{
    // Posted like the fonts' warming: at load the message thread is the bundle's own idle one.
    juce::MessageManager::callAsync (&WindowDesktop::make);
}

void WindowDesktop::make()
{
    juce::ignoreUnused (juce::Desktop::getInstance().getDisplays());
}
