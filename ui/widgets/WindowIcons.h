#pragma once

#include <juce_graphics/juce_graphics.h>

#include <thread>

/** The window's icons, decoded on a thread of their own as soon as the plug-in loads and kept in
    JUCE's image cache while the plug-in lives, so that opening the window finds them ready instead
    of decoding every PNG (three of them 512 pixels square) on the message thread first. A window
    opened before the decoding is done decodes what it needs itself, as it always did. Shared by
    every processor of the bundle. */
class WindowIcons
{
public:
    WindowIcons();
    ~WindowIcons();

private:
    void decodeAll();

    juce::Array<juce::Image> icons;
    std::thread decoder;

    JUCE_DECLARE_NON_COPYABLE (WindowIcons)
};
