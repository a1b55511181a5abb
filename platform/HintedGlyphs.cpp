/*
 * Turns a character into hinted outline steps in pixels, using fontconfig to find the font file
 * and FreeType to load and hint the glyph. The font is searched for once, on the first call to
 * prepare or outline, and the outcome is kept either way. After that, outline sizes the face,
 * loads the glyph and lets FreeType walk its contours through StepCollector's callbacks. One lock
 * covers the search and each glyph, because sizing and loading change the shared face.
 */
#include "platform/HintedGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <mutex>

namespace orvantis::platform
{
namespace
{
/** The files fontconfig lists for `family` in `style`, best first. */
juce::StringArray fontFilesFor (const juce::String& family, const juce::String& style)
{
    juce::StringArray files;
    auto* pattern = FcPatternCreate();
    auto* objects = FcObjectSetBuild (FC_FILE, nullptr);
    if (pattern != nullptr && objects != nullptr)
    {
        FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
        FcPatternAddString (pattern, FC_STYLE, reinterpret_cast<const FcChar8*> (style.toRawUTF8()));
        if (auto* list = FcFontList (nullptr, pattern, objects))
        {
            for (int i = 0; i < list->nfont; ++i)
            {
                // Points into the pattern, which still owns the text: it is copied into the list
                // before the font set is destroyed, and never freed here.
                FcChar8* file = nullptr;
                if (FcPatternGetString (list->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
                    files.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (file)));
            }
            FcFontSetDestroy (list);
        }
    }
    if (objects != nullptr)
        FcObjectSetDestroy (objects);
    if (pattern != nullptr)
        FcPatternDestroy (pattern);
    return files;
}

/** Gathers FreeType's outline steps, in 26.6 pixels with y upwards, as steps in pixels with y
    downwards. */
struct StepCollector
{
    // The caller's vector, so steps appear there while FreeType is still walking the outline.
    std::vector<HintedGlyphs::Step>& steps;
    float horizontalScale;
    bool open = false;

    // There are 64 units to a pixel: with a scale of 0.5, x = 96 becomes 1.5 * 0.5 = 0.75, while y
    // = 128 becomes -2. The scale touches x only.
    float x (const FT_Vector* v) const { return (float) v->x / 64.0f * horizontalScale; }
    static float y (const FT_Vector* v) { return (float) -v->y / 64.0f; }

    // Points are stored in the order FreeType gives them, so the end point is always the last one
    // filled: x1 for a line, x2 for a quadratic, x3 for a cubic.
    void add (HintedGlyphs::Step::Kind kind, const FT_Vector* a, const FT_Vector* b = nullptr, const FT_Vector* c = nullptr)
    {
        HintedGlyphs::Step step { kind };
        step.x1 = x (a), step.y1 = y (a);
        if (b != nullptr)
            step.x2 = x (b), step.y2 = y (b);
        if (c != nullptr)
            step.x3 = x (c), step.y3 = y (c);
        steps.push_back (step);
    }

    // FreeType has no callback for the end of a contour. Each one is closed when the next starts,
    // and the last by outline. The flag keeps a close from being added before the first start.
    void close()
    {
        if (open)
            steps.push_back ({ HintedGlyphs::Step::Kind::close });
        open = false;
    }

    static StepCollector& of (void* user) { return *static_cast<StepCollector*> (user); }

    static int moveTo (const FT_Vector* to, void* user)
    {
        auto& self = of (user);
        self.close();
        self.add (HintedGlyphs::Step::Kind::start, to);
        self.open = true;
        // Zero tells FreeType to go on; another value would stop the walk with an error.
        return 0;
    }

    static int lineTo (const FT_Vector* to, void* user)
    {
        of (user).add (HintedGlyphs::Step::Kind::line, to);
        return 0;
    }

    static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
    {
        of (user).add (HintedGlyphs::Step::Kind::quadratic, control, to);
        return 0;
    }

    static int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        of (user).add (HintedGlyphs::Step::Kind::cubic, control1, control2, to);
        return 0;
    }
};
} // namespace

// Owns the FreeType library and the one face opened from it, with the lock that callers take
// before using either.
struct HintedGlyphs::Face
{
    Face (const juce::String& familyName, const juce::String& styleName) : family (familyName), style (styleName) {}

    ~Face()
    {
        // The face goes first, since it belongs to the library and must not be used once that is
        // gone.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    /** Opens the installed file whose face carries exactly the family and style asked for,
        once. */
    bool open()
    {
        if (tried)
            return face != nullptr;
        // Set before the work begins, so a failed search is remembered too and later calls return
        // false without listing the fonts again.
        tried = true;

        if (FT_Init_FreeType (&library) != 0)
        {
            library = nullptr;
            return false;
        }

        for (const auto& file : fontFilesFor (family, style))
        {
            FT_Face candidate = nullptr;
            if (FT_New_Face (library, file.toRawUTF8(), 0, &candidate) != 0)
                continue;
            // Bitmap-only fonts have no outline to scale, and an ascender above the descender
            // keeps the division in outline away from zero.
            const auto sameFace = (candidate->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && candidate->ascender > candidate->descender
                && family == juce::String::fromUTF8 (candidate->family_name) && style == juce::String::fromUTF8 (candidate->style_name);
            if (sameFace)
            {
                face = candidate;
                return true;
            }
            FT_Done_Face (candidate);
        }
        return false;
    }

    const juce::String family, style;
    std::mutex lock;
    bool tried = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

HintedGlyphs::HintedGlyphs (const juce::String& family, const juce::String& style) : face (std::make_unique<Face> (family, style)) {}

HintedGlyphs::~HintedGlyphs() = default;

// Does the slow font search ahead of time, so that the first outline need not wait for it.
void HintedGlyphs::prepare()
{
    const std::lock_guard<std::mutex> guard (face->lock);
    face->open();
}

// When this returns false, the steps are empty. A glyph without contours, such as a space, gives
// true and no steps.
bool HintedGlyphs::outline (juce::juce_wchar character, float fontHeight, float horizontalScale, std::vector<Step>& steps)
{
    steps.clear();
    const std::lock_guard<std::mutex> guard (face->lock);
    if (! face->open() || fontHeight <= 0.0f)
        return false;

    auto* ft = face->face;
    const auto glyphIndex = FT_Get_Char_Index (ft, (FT_ULong) character);
    // Index 0 is the font's missing-glyph shape, so the character is reported as absent instead of
    // being drawn as a placeholder.
    if (glyphIndex == 0)
        return false;

    // JUCE sizes a font by its ascent plus descent; FreeType by its em square.
    const auto emPixels = fontHeight * (float) ft->units_per_EM / (float) (ft->ascender - ft->descender);
    // At 72 dpi a point is a pixel, and sizes are in 64ths. A height of 15 with 1000 units per em,
    // ascender 900 and descender -300 gives 15 * 1000 / 1200 = 12.5 pixels, passed as 800.
    if (FT_Set_Char_Size (ft, 0, (FT_F26Dot6) juce::roundToInt (emPixels * 64.0f), 72, 72) != 0
        || FT_Load_Glyph (ft, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_TARGET_NORMAL) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    StepCollector collector { steps, horizontalScale };
    FT_Outline_Funcs funcs {};
    funcs.move_to = StepCollector::moveTo;
    funcs.line_to = StepCollector::lineTo;
    funcs.conic_to = StepCollector::conicTo;
    funcs.cubic_to = StepCollector::cubicTo;
    if (FT_Outline_Decompose (&ft->glyph->outline, &funcs, &collector) != 0)
    {
        // Drops the steps collected before the failure, so no half glyph is handed back.
        steps.clear();
        return false;
    }
    collector.close();
    return true;
}
} // namespace orvantis::platform
