#pragma once

#include <juce_graphics/juce_graphics.h>

#include <thread>

/** The window's icons, decoded once per bundle and kept in JUCE's image cache while a plug-in of
    the bundle lives, so that opening the window finds them ready instead of decoding every PNG
    (three of them 512 pixels square) on the message thread first. The first plug-in decodes them
    on a thread of their own as it loads; a window opened before that is done decodes what it
    needs itself, as it always did.

    The decoded images stay while the bundle is loaded. JUCE lets its image cache go with the last
    plug-in of the bundle, and a host often makes a plug-in, drops it and makes it again at once
    (a scan, then the load): the next plug-in hands the kept images back to the cache as it loads,
    rather than decoding them again on a thread that would compete with its first window. Shared
    by every processor of the bundle. */
class WindowIcons
{
public:
    WindowIcons();
    ~WindowIcons();

private:
    bool restoreKept();
    void decodeAll();

    juce::Array<juce::Image> icons;
    std::thread decoder;

    JUCE_DECLARE_NON_COPYABLE (WindowIcons)
};
