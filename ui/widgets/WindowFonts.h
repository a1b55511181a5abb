#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's typefaces made ready once per bundle, at plug-in load: the font list scanned, each
    style's glyph outlines and kerning pairs loaded, and the renderer's glyph cache filled for the
    sizes the window draws most. Opening the window for the first time otherwise spends most of its
    time there. JUCE's typeface singleton and glyph tables are not safe to fill from a second thread
    while the window may already draw, so this runs on the message thread, posted at load. */
class WindowFonts
{
public:
    WindowFonts();

private:
    static void warm();
};
