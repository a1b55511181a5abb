#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's typefaces made ready once per bundle, at the first plug-in load: the plain, bold
    and italic faces of the default sans-serif family are created there, and their glyph outlines
    and kerning pairs for the printable ASCII characters and the few symbols the window draws are
    loaded on a thread per face, which also opens the font file its hinted glyphs come from. Loading one glyph compares it with every character of the face for
    kerning, so a window that loads its own glyphs as it lays out and paints spends most of its
    first opening there.

    A face being filled is reachable from no other thread: the window's look hands a face out
    (through findPrepared) only once it is complete, waiting for the rest of its loading if that
    is still under way, which is work the window would otherwise do itself. A face is the one JUCE
    would make for the font, so text is laid out exactly as without it; its glyphs are drawn
    hinted for their pixel size (HintedTypeface). The faces stay
    while the bundle is loaded: a host often makes a plug-in, drops it, and makes it again at once,
    and JUCE lets its own typefaces go with the last plug-in of the bundle. */
class WindowFonts
{
public:
    /** Creates the faces on the calling thread (the host loads a plug-in on its message thread)
        and starts their loading, the first time only. */
    WindowFonts();

    /** The prepared face for `font` (the default sans-serif family, in a prepared style), once
        complete; nullptr for any other font, before any plug-in of the bundle was made, or when
        its loading was stopped. Message thread. */
    static juce::Typeface::Ptr findPrepared (const juce::Font& font);

private:
    JUCE_DECLARE_NON_COPYABLE (WindowFonts)
};
