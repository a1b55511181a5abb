#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's typefaces made ready once per bundle, at plug-in load: the font list scanned, each
    style's glyph outlines and kerning pairs loaded, and the renderer's glyph cache filled for the
    sizes the window draws most (italic too: the empty roll's hint, on the first frame of a new
    session). Opening the window for the first time otherwise spends most of its time there. JUCE's
    typeface singleton and glyph tables are not safe to fill from a second thread while the window
    may already draw, so this runs on the message thread, posted at load, a few characters of one
    style per message and each posting the next: a window asked for meanwhile waits for one such
    step, not for all. */
class WindowFonts
{
public:
    WindowFonts();

    /** A window is being made: what is not warmed yet is left to its first paint. Called with
        the message thread held (the host makes the editor under the message manager's lock). Until
        the host's thread takes the message loop over, a step still queued would run on the
        bundle's own thread while the host's thread already lays out and shows the window. */
    static void windowRequested() noexcept;

private:
    static void warmFrom (unsigned warming, size_t step);
};
