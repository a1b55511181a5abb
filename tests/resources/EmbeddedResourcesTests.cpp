/*
 * Compares the images compiled into the program with a table of what they should be. The table
 * gives resource name, file name, size and colour type, and the tests look each entry up in
 * BinaryData, read its PNG header and decode it through JUCE. Reading the header separately
 * matters because the colour type stored in the file is checked there. A further test samples the
 * decoded pixels, since an image can have the right header and still be blank.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The values are the colour type codes of the PNG format, so they can be compared directly with
// the byte in the header.
enum class ColourType { rgb = 2, greyAlpha = 4, rgba = 6 };

// The name is the identifier used for lookups, with an underscore in place of the dot; the file is
// the original file name.
struct Icon
{
    const char* name;
    const char* file;
    int width, height;
    ColourType type;
};

// The order counts: entry i is compared with position i of the generated resource list, so a new
// icon must be inserted at the same place in both.
const Icon icons[] {
    { "icon_shrink_expand_png", "icon_shrink_expand.png", 64, 64, ColourType::rgba },
    { "icon_chord2bass_png", "icon_chord2bass.png", 64, 64, ColourType::rgba },
    { "icon_variation_M_png", "icon_variation_M.png", 64, 64, ColourType::rgba },
    { "icon_variation_Y_png", "icon_variation_Y.png", 64, 64, ColourType::rgba },
    { "icon_shuffle_png", "icon_shuffle.png", 64, 64, ColourType::rgba },
    { "icon_acid_png", "icon_acid.png", 64, 64, ColourType::rgba },
    { "icon_chords_png", "icon_chords.png", 64, 64, ColourType::rgba },
    { "icon_chord_segments_png", "icon_chord_segments.png", 128, 112, ColourType::rgba },
    { "icon_motif_png", "icon_motif.png", 64, 64, ColourType::rgba },
    { "icon_chord2mel_png", "icon_chord2mel.png", 128, 113, ColourType::rgba },
    { "icon_load_png", "icon_load.png", 512, 512, ColourType::rgba },
    { "icon_undo_png", "icon_undo.png", 512, 512, ColourType::rgba },
    { "icon_reset_png", "icon_reset.png", 512, 512, ColourType::rgba },
    { "icon_trash_png", "icon_trash.png", 128, 128, ColourType::greyAlpha },
    { "history_png", "history.png", 64, 55, ColourType::greyAlpha },
    { "gear_png", "gear.png", 128, 128, ColourType::rgba },
    { "icon_tab_easy_png", "icon_tab_easy.png", 128, 125, ColourType::rgba },
    { "icon_tab_pro_png", "icon_tab_pro.png", 128, 171, ColourType::rgba },
    { "icon_tab_ai_png", "icon_tab_ai.png", 128, 129, ColourType::rgba },
    { "icon_tab_chordfit_png", "icon_tab_chordfit.png", 128, 128, ColourType::rgba },
    { "icon_band_png", "icon_band.png", 128, 129, ColourType::rgba },
    { "icon_select_all_png", "icon_select_all.png", 128, 268, ColourType::rgba },
    { "icon_unselect_all_png", "icon_unselect_all.png", 128, 268, ColourType::rgba },
    { "icon_selected_play_png", "icon_selected_play.png", 128, 127, ColourType::rgba },
    { "icon_selected_stop_png", "icon_selected_stop.png", 182, 180, ColourType::rgba },
    { "icon_selected_download_png", "icon_selected_download.png", 128, 259, ColourType::rgba },
    { "icon_copy_png", "icon_copy.png", 128, 137, ColourType::rgba },
    { "icon_copy2pianoroll_png", "icon_copy2pianoroll.png", 128, 159, ColourType::rgba },
    { "icon_regenerate_png", "icon_regenerate.png", 128, 146, ColourType::rgba },
    { "halvrin_logo_png", "halvrin_logo.png", 100, 100, ColourType::rgb },
};

/** Width, height and colour type from the PNG header. */
std::tuple<int, int, int> pngHeader (const char* data, int size)
{
    // The highest offset read below is 25, so 26 bytes are needed. A shorter block yields values
    // that match no table entry.
    if (size < 26)
        return { 0, 0, -1 };
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    const auto be = [&] (int at) { return (int) juce::ByteOrder::bigEndianInt (bytes + at); };
    // A PNG starts with 8 signature bytes, then 4 for the chunk length and 4 for the chunk type.
    // Width therefore begins at 16 and height at 20, both big-endian; the bit depth is at 24 and
    // the colour type at 25.
    return { be (16), be (20), bytes[25] };
}
} // namespace

TEST (EmbeddedResources, EveryIconHasItsNameSizeAndColourType)
{
    for (size_t i = 0; i < std::size (icons); ++i)
    {
        const auto& icon = icons[i];
        int size = 0;
        const auto* data = BinaryData::getNamedResource (icon.name, size);
        // Stops the test here, because the pointer is read from directly afterwards.
        ASSERT_NE (data, nullptr) << icon.name;
        EXPECT_STREQ (BinaryData::namedResourceList[i], icon.name) << "table order";
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (icon.name), icon.file);

        const auto [width, height, type] = pngHeader (data, size);
        EXPECT_EQ (width, icon.width) << icon.name;
        EXPECT_EQ (height, icon.height) << icon.name;
        EXPECT_EQ (type, (int) icon.type) << icon.name;

        // Decoding the whole image also finds damage in the pixel data, which the header cannot
        // show.
        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid()) << icon.name;
        EXPECT_EQ (image.getWidth(), icon.width);
    }
}

TEST (EmbeddedResources, LookupTakesResourceNamesOnly)
{
    // Starts with a value other than 0 to show that a failed lookup resets it.
    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource ("icon_load.png", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResource ("", size), nullptr);
    // Lookups are case-sensitive, so the upper-case spelling finds nothing.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("ICON_VARIATION_M_PNG"), nullptr);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("icon_variation_M_png"), "icon_variation_M.png");
}

TEST (EmbeddedResources, IconsAreDrawnNotBlank)
{
    for (const auto& icon : icons)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (icon.name, size);
        const auto image = juce::ImageCache::getFromMemory (data, size);
        int opaque = 0;
        // Every second pixel in both directions is sampled, about a quarter of the image; alpha
        // above 200 counts as drawn.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                opaque += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
        // Division by 4 gives the number of samples and by 50 two percent of them. For 64 by 64
        // pixels that is 4096 / 4 / 50 = 20, so at least 21 samples must be opaque.
        EXPECT_GT (opaque, image.getWidth() * image.getHeight() / 4 / 50) << icon.name << ": at least 2 % drawn";
    }
}
