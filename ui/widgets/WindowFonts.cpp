#include "ui/widgets/WindowFonts.h"

#include "ui/widgets/HintedTypeface.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// A window that asks for a face waits at most this long for its loading (a few tens of
// milliseconds on a busy machine); past it, it makes its own face, as JUCE does without this.
constexpr int longestWaitMs = 2000;

/** The characters beyond ASCII that the window draws (the first window already shows the record
    dot, the algorithm list's arrow and the create button's star): loaded with the rest, so that a
    paint never loads a glyph and its kerning pairs itself. */
constexpr juce::juce_wchar windowSymbols[] = {
    0x00d7, // multiplication sign: close buttons
    0x2014, // em dash
    0x25cf, // black circle: the input chips
    0x2726, // four-pointed star: create and generate
    0x00b7, // middle dot
    0x26a0, // warning sign
    0x25c0, // left-pointing triangle
    0x25bc, // down-pointing triangle
    0x25b6, // right-pointing triangle
    0x2026, // ellipsis
};

/** One face and the thread that loads it. */
class PreparedFace
{
public:
    explicit PreparedFace (int fontStyle)
        : style (juce::Font (14.0f, fontStyle).getTypefaceStyle()),
          typeface (juce::Font::getDefaultTypefaceForFont (juce::Font (14.0f, fontStyle))),
          drawn (HintedTypeface::wrap (typeface))
    {
        if (typeface != nullptr)
            loader = std::thread ([this] { load(); });
        else
            loaded.signal();
    }

    ~PreparedFace()
    {
        stopped = true;
        if (loader.joinable())
            loader.join();
    }

    /** The face once its loading is complete, waiting for it if needed; else nullptr. */
    juce::Typeface::Ptr completeFace (const juce::String& wantedStyle)
    {
        if (wantedStyle != style || ! loaded.wait (longestWaitMs) || ! complete)
            return nullptr;
        return drawn;
    }

private:
    /** Loads each printable ASCII character's glyph and the window's symbols (and with them their
        kerning pairs) into the face, which no other thread reaches until `loaded` is signalled. */
    void load()
    {
        for (juce::juce_wchar c = 32; c < 127 && ! stopped; ++c)
            juce::ignoreUnused (typeface->getStringWidth (juce::String::charToString (c)));

        for (const auto c : windowSymbols)
            if (! stopped)
                juce::ignoreUnused (typeface->getStringWidth (juce::String::charToString (c)));

        // Finding the installed font file for the hinted outlines reads fontconfig's caches.
        if (auto* hinted = dynamic_cast<HintedTypeface*> (drawn.get()); hinted != nullptr && ! stopped)
            hinted->prepare();

        complete = ! stopped;
        loaded.signal();
    }

    const juce::String style;
    const juce::Typeface::Ptr typeface;
    /** What the window draws with: `typeface`'s layout, glyphs hinted for their size. */
    const juce::Typeface::Ptr drawn;
    std::atomic<bool> stopped { false }, complete { false };
    juce::WaitableEvent loaded { true };
    std::thread loader;
};

/** The bundle's faces, made by the first plug-in and kept until the bundle is unloaded. */
struct PreparedFaces
{
    std::mutex lock;
    std::array<std::unique_ptr<PreparedFace>, 3> faces;
};

PreparedFaces& prepared()
{
    static PreparedFaces instance;
    return instance;
}
} // namespace

WindowFonts::WindowFonts()
{
    auto& all = prepared();
    const std::lock_guard<std::mutex> lock (all.lock);
    if (all.faces[0] != nullptr)
        return;

    const int styles[] = { juce::Font::plain, juce::Font::bold, juce::Font::italic };
    for (size_t i = 0; i < all.faces.size(); ++i)
        all.faces[i] = std::make_unique<PreparedFace> (styles[i]);
}

juce::Typeface::Ptr WindowFonts::findPrepared (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return nullptr;

    // The faces, once made, stay until the bundle is unloaded: the wait needs no lock.
    std::array<PreparedFace*, 3> faces {};
    {
        auto& all = prepared();
        const std::lock_guard<std::mutex> lock (all.lock);
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i] = all.faces[i].get();
    }

    for (auto* face : faces)
        if (face != nullptr)
            if (auto typeface = face->completeFace (font.getTypefaceStyle()))
                return typeface;
    return nullptr;
}
