/*
 * Describes the Pro tab as data: the cards, two orders to walk them in, the hint texts, the note
 * range presets and one spec per parameter row. Each public function hands out a reference to a
 * constant table that is built on its first call and then shared. The row specs take a longer
 * path: small helpers fill a ParameterSpec for one editor kind, buildParameters() appends it and
 * adjusts it in place, and parameters() keeps the finished vector. Card ids are plain strings that
 * tie the tables together, so an id has to be spelled the same in the card table, both orders and
 * its rows.
 */
#include "ui/algorithms/AlgorithmPanelTables.h"

#include <BinaryData.h>

namespace AlgorithmPanelTables
{
// Entries are positional and begin with the id that the other tables refer to. Several
// neighbouring values are plain strings, so two of them swapped would still compile and only show
// up as wrong text on a card.
const std::vector<CardSpec>& cards()
{
    // A function-local static is initialised once, on the first call, even when threads race for
    // it. Callers may keep references to the entries until the program shuts down, because the
    // table is const and never grows.
    static const std::vector<CardSpec> table {
        { "shrinkexpand", "Time Stretch", "Time Stretch", "Compress or expand note timing.", "S", 0xff4a9eff,
          "Compress or expand note timing", BinaryData::icon_shrink_expand_png, BinaryData::icon_shrink_expand_pngSize },
        { "bassfromchord", "Extract Bass", "Extract Bass from Chords", "Generates bass lines from chord progressions.", "B", 0xff8b5cf6,
          "Generate bass line from chord input", BinaryData::icon_chord2bass_png, BinaryData::icon_chord2bass_pngSize },
        { "melodyvariationmarkov", "Var. Markov", "Variation Markov", "Creates melodic variations using probability chains.", "M",
          0xffef4444, "Create variations using probability chains", BinaryData::icon_variation_M_png,
          BinaryData::icon_variation_M_pngSize },
        { "melodyvariationy", "Variation Y", "Variation Y of Melody", "Generates melodic variations.", "Y", 0xff22c55e,
          "Generate melodic variations", BinaryData::icon_variation_Y_png, BinaryData::icon_variation_Y_pngSize },
        { "chordmelodyshuffle", "Shuffle", "Chord Melody Shuffle", "Shuffles notes while preserving harmony.", "Sh", 0xfff59e0b,
          "Shuffle notes while preserving harmony", BinaryData::icon_shuffle_png, BinaryData::icon_shuffle_pngSize },
        { "acidbass", "Acid", "Acid Pattern Generator", "Creates 303-style rolling basslines from your loop.", "A", 0xffec4899,
          "Generate 303-style acid basslines", BinaryData::icon_acid_png, BinaryData::icon_acid_pngSize },
        { "chordgen", "Gen. Chords", "Chord Generator", "Harmonizes melodies with chord voicings.", "C", 0xff06b6d4,
          "Harmonize melody with chord voicings", BinaryData::icon_chords_png, BinaryData::icon_chords_pngSize },
        { "motifextractor", "Extract Motif", "Extract Motif", "Extracts and arranges melodic motifs.", "Mo", 0xffff6b35,
          "Extract and arrange melodic motifs", BinaryData::icon_motif_png, BinaryData::icon_motif_pngSize },
        { "chord2melody", "Chord2Mel", "Chord to Melody", "Generates melodic lines from chord progressions.", "C2M", 0xff14b8a6,
          "Generate melodies from chord progressions", BinaryData::icon_chord2mel_png, BinaryData::icon_chord2mel_pngSize },
    };
    return table;
}

// Holds the same nine ids as cards() in a different sequence, so an index into one list is no
// index into the other; look cards up by id. Nothing here checks that the lists agree, so a new
// card has to be added to each of them by hand.
const juce::StringArray& gridOrder()
{
    static const juce::StringArray order { "chordmelodyshuffle", "melodyvariationmarkov", "melodyvariationy", "acidbass",    "chord2melody",
                                           "chordgen",           "bassfromchord",         "motifextractor",   "shrinkexpand" };
    return order;
}

// Which of these texts is shown is the caller's choice; adding or removing one needs no other
// change to the tables.
const juce::StringArray& hints()
{
    static const juce::StringArray texts { "Pick a card to shape your loop", "Choose your flavor and hit Generate",
                                           "Mix and match for unique results", "Each card = a different twist on your recording" };
    return texts;
}

// Also the nine ids of cards(), but in neither its order nor the grid's. It is close to the order
// of the sections in buildParameters(), except that chordmelodyshuffle comes before bassfromchord
// here and after it there.
const juce::StringArray& restoreOrder()
{
    static const juce::StringArray order { "shrinkexpand",          "acidbass",         "chordgen",           "motifextractor",
                                           "melodyvariationmarkov", "melodyvariationy", "chordmelodyshuffle", "bassfromchord",
                                           "chord2melody" };
    return order;
}

// Each preset is a name, a lowest and a highest note. Counting both ends, Bass, Mid and High cover
// 24 notes each (59 - 36 + 1) and start 12 apart, so Mid overlaps both neighbours. Full runs from
// the bottom of Bass to the top of High, 48 notes.
const std::vector<RangePreset>& noteRangePresets()
{
    static const std::vector<RangePreset> presets { { "Bass", 36, 59 }, { "Mid", 48, 71 }, { "High", 60, 83 }, { "Full", 36, 83 } };
    return presets;
}

namespace
{
/** The part of a row every editor kind shares; the Vary fields stay empty for rows without one. */
ParameterSpec row (const char* card, const char* label, EditorKind kind, const char* tooltip, const char* settingsKey,
                   const char* parameterKey)
{
    // Fields that neither this helper nor a later step assigns keep the defaults ParameterSpec
    // gives them, which is why the table below spells out only what differs.
    ParameterSpec spec;
    spec.cardId = card;
    spec.label = label;
    spec.kind = kind;
    spec.tooltip = tooltip;
    spec.settingsKey = settingsKey;
    spec.parameterKey = parameterKey;
    return spec;
}

// Changes the row it is given, so it has to receive the element inside the table, as add() returns
// it, and not a copy. The state key names the row's held value and switch at run time, while
// varyKey is a separate name for the switch's setting. atStart is true for exactly one row on
// seven of the cards; chordgen and motifextractor have none.
ParameterSpec& vary (ParameterSpec& spec, const char* stateKey, const char* varyKey, const char* tooltip, bool atStart)
{
    spec.stateKey = stateKey;
    spec.varyKey = varyKey;
    spec.varyTooltip = tooltip;
    spec.varyAtStart = atStart;
    return spec;
}

// defaultId counts entries from one, not zero: 2 in the two-entry list "Free", "In Key" means "In
// Key". Inserting an entry ahead of the default therefore shifts which text the default selects,
// and the number has to move with it.
ParameterSpec list (const char* card, const char* label, juce::StringArray items, int defaultId, const char* tooltip,
                    const char* settingsKey, const char* parameterKey)
{
    auto spec = row (card, label, EditorKind::list, tooltip, settingsKey, parameterKey);
    spec.items = std::move (items);
    spec.defaultValue = defaultId;
    return spec;
}

// The three numbers after the label are minimum, maximum and step, followed by the default. All
// four are doubles, so a mixed-up order compiles; the default has to lie between the first two.
ParameterSpec slider (const char* card, const char* label, double minimum, double maximum, double interval, double defaultValue,
                      const char* tooltip, const char* settingsKey, const char* parameterKey)
{
    auto spec = row (card, label, EditorKind::slider, tooltip, settingsKey, parameterKey);
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.interval = interval;
    spec.defaultValue = defaultValue;
    return spec;
}

// The options share the items field with list rows. No default is passed in, so defaultValue keeps
// what ParameterSpec starts with.
ParameterSpec chips (const char* card, const char* label, juce::StringArray options, int chipWidth, const char* tooltip,
                     const char* settingsKey, const char* parameterKey)
{
    auto spec = row (card, label, EditorKind::chips, tooltip, settingsKey, parameterKey);
    spec.items = std::move (options);
    spec.chipWidth = chipWidth;
    return spec;
}

/** A slider of the last five cards: 0 to 100 in whole steps, with the dark value-box outline. */
ParameterSpec percentSlider (const char* card, const char* label, double defaultValue, const char* tooltip, const char* settingsKey)
{
    // The one key is passed on twice, as the settings key and as the key the algorithm reads. A
    // row whose two keys differ, such as the motif lengths, has to call slider() directly.
    auto spec = slider (card, label, 0.0, 100.0, 1.0, defaultValue, tooltip, settingsKey, settingsKey);
    spec.darkValueBoxOutline = true;
    return spec;
}

// Rows of one card are added together, and their sequence here is their sequence in the table.
// Moving a block within a card's section reorders that card's rows.
std::vector<ParameterSpec> buildParameters()
{
    std::vector<ParameterSpec> t;
    // The returned reference points into the vector and dies when a later push_back reallocates
    // it. Each row is therefore finished, vary() and extra fields included, before the next add();
    // a reference kept across two calls could write to freed memory.
    auto add = [&t] (ParameterSpec spec) -> ParameterSpec&
    {
        t.push_back (std::move (spec));
        return t.back();
    };

    // Time stretch
    {
        // Id 5 is "1.25x": 0.1x, 0.25x, 0.5x and 0.75x take ids 1 to 4. There is no 1x entry, so
        // the id is a position and not a factor. The value is saved as "factor" but the algorithm
        // reads "expansionFactor", so the two keys must not be merged.
        auto& factor = add (list ("shrinkexpand", "Factor:", { "0.1x", "0.25x", "0.5x", "0.75x", "1.25x", "1.5x", "2x", "3x", "4x" }, 5,
                                  "Time factor (0.5x = half speed, 2x = double speed)", "factor", "expansionFactor"));
        vary (factor, "factor", "factorVary", "Randomize factor across generations", true);
        factor.maxEditorWidth = 100;
    }

    // Acid
    add (chips ("acidbass", "Melody:", { "Patterns", "Random" }, 65,
                "Patterns = interval patterns from 303 library, Random = root/fifth selection", "melodySource", "melodySource"));
    vary (add (list ("acidbass", "Accent:", { "None", "Classic 303", "Four-on-Floor", "Offbeat" }, 2,
                     "Accent style (Classic 303, Four-on-Floor, Offbeat)", "accentPattern", "accentPattern")),
          "accentPattern", "accentPatternVary", "Randomize accent pattern across generations", true);
    vary (add (slider ("acidbass", "Slide:", 0.0, 100.0, 1.0, 30.0, "Portamento between notes (0=none, 100=maximum glide)", "slideAmount",
                       "slideAmount")),
          "slideAmount", "slideAmountVary", "Randomize slide amount across generations", false);
    {
        auto& density = add (slider ("acidbass", "Density:", 0.05, 0.8, 0.01, 0.5, "How many notes to generate (low=sparse, high=dense)",
                                     "noteDensity", "noteDensity"));
        // The slider moves in steps of 0.01, so two decimals are needed for neighbouring values
        // such as 0.50 and 0.51 to look different.
        density.decimals = 2;
        vary (density, "noteDensity", "noteDensityVary", "Randomize density across generations", false);
    }

    // Chord generator
    vary (add (list ("chordgen", "Rhythm:",
                     { "Follow melody", "Sustained 2 bar", "Sustained 1 bar", "Sustained 0.50 bar", "Sustained 0.25 bar", "Block Chords",
                       "Offbeat Stabs", "House Stab", "Trance Gate" },
                     1, "Chord rhythm pattern", "rhythmPattern", "rhythmPattern")),
          "rhythmPattern", "rhythmPatternVary", "Randomize rhythm pattern across generations", false);
    vary (add (list ("chordgen", "Harmonic:", { "None", "Subtle", "Full" }, 1, "Voicing variation (None, Subtle, Full)",
                     "harmonicVariation", "harmonicVariation")),
          "harmonicVariation", "harmonicVariationVary", "Randomize harmonic variation across generations", false);
    // The id is not the note count: ids 1, 2 and 3 carry the labels for 3, 4 and 5 notes.
    vary (add (list ("chordgen", "Chords:", { "Triad (3 notes)", "7th (4 notes)", "9th (5 notes)" }, 1,
                     "Chord complexity: 3, 4, or 5 note chords", "complexity", "complexity")),
          "complexity", "complexityVary", "Randomize complexity across generations", false);

    // Motif
    vary (add (list ("motifextractor", "Arrange:", { "Sequential", "Alternating", "Call-Response", "Progressive" }, 1,
                     "How motifs are arranged (Sequential, Alternating, Call-Response)", "arrangement", "arrangement")),
          "arrangement", "arrangementVary", "Randomize arrangement across generations", false);
    {
        // Two names are in play: settings use "maxLength" and "maxLengthVary", while the state and
        // the algorithm use "maxMotifLength". The minimum length below follows the same pattern.
        auto& maxLength = add (slider ("motifextractor", "Max Len:", 4.0, 16.0, 1.0, 8.0,
                                       u8"Max notes in a motif. Lower = shorter patterns. Best motif = most notes \xc3\x97 most repeats.",
                                       "maxLength", "maxMotifLength"));
        // Equal to the slider's own minimum, so a change to one calls for the same change to the
        // other.
        maxLength.restoreFloor = 4.0;
        vary (maxLength, "maxMotifLength", "maxLengthVary", "Randomize max length across generations", false);
    }
    {
        // This range, 3 to 8, overlaps the maximum's 4 to 16, so the sliders can cross. With the
        // minimum at 8 and the maximum at 4, takeSnapshot() swaps them and sends 4 and 8.
        auto& minLength = add (slider ("motifextractor", "Min Len:", 3.0, 8.0, 1.0, 4.0,
                                       "Min notes in a motif. Raise to skip trivial 2-3 note patterns.", "minLength", "minMotifLength"));
        minLength.restoreFloor = 3.0;
        vary (minLength, "minMotifLength", "minLengthVary", "Randomize min length across generations", false);
    }

    // Markov variation
    vary (add (percentSlider ("melodyvariationmarkov", "Variation:", 50.0, "How different from original (0=similar, 100=very different)",
                              "variation")),
          "variation", "variationVary", "Randomize variation amount across generations", true);
    // Default id 2 is "Loose" here, but "In Key" in the two-entry tonality list of
    // melodyvariationy, so ids cannot be carried from one card to the other.
    vary (add (list ("melodyvariationmarkov", "Tonality:", { "Free", "Loose", "In Key" }, 2,
                     "Note constraints (Free, Loose, strictly In Key)", "tonality", "tonality")),
          "tonality", "tonalityVary", "Randomize tonality across generations", false);
    vary (add (percentSlider ("melodyvariationmarkov", "Density:", 100.0, "Note density (0=sparse, 100=dense)", "density")), "density",
          "densityVary", "Randomize density across generations", false);

    // Variation Y: rhythm and tonality are not kept between sessions
    vary (add (percentSlider ("melodyvariationy", "Intensity:", 50.0, "Variation intensity (0=subtle, 100=dramatic)", "intensity")),
          "intensity", "intensityVary", "Randomize intensity across generations", true);
    {
        auto& rhythm =
            add (list ("melodyvariationy", "Rhythm:", { "Preserve", "Vary" }, 1, "Keep original rhythm or allow changes", "", "rhythm"));
        // Off for three rows in the table: this one, the tonality below and the octave of
        // bassfromchord. They still have a state key, so they can be varied like other rows.
        rhythm.storesOnChange = false;
        vary (rhythm, "rhythm", "", "Randomize rhythm choice across generations", false);
    }
    {
        auto& tonality =
            add (list ("melodyvariationy", "Tonality:", { "Free", "In Key" }, 2, "Note constraints (Free or In Key)", "", "tonality"));
        tonality.storesOnChange = false;
        vary (tonality, "tonality", "", "Randomize tonality across generations", false);
    }

    // Bass from chords: the octave is not kept between sessions
    vary (add (list ("bassfromchord",
                     "Pattern:", { "Root Notes", "Walking", "Lowest", "Rolling 8th", "Rolling 16th", "Tamrix Style", "Pitch Bender" }, 1,
                     "Bass pattern type", "pattern", "pattern")),
          "pattern", "patternVary", "Randomize pattern across generations", true);
    vary (add (percentSlider ("bassfromchord", "Density:", 50.0, "Note density (0=sparse, 100=dense)", "density")), "density",
          "densityVary", "Randomize density across generations", false);
    {
        // The first label lies outside ASCII, so it goes through fromUTF8; a juce::String made
        // straight from a char pointer expects ASCII. Because that automatic choice comes first,
        // the chip "0" is the second option, and a chip's position is one ahead of its octave.
        auto& octave = add (chips ("bassfromchord", "Octave:", { juce::String::fromUTF8 ("\xe2\x80\x94"), "0", "1", "2" }, 24,
                                   "Octave offset (-=auto, 0-2=fixed octave)", "", "octave"));
        octave.storesOnChange = false;
        // Four chips of 24 take 96, which fits within this limit.
        octave.maxEditorWidth = 120;
        vary (octave, "octave", "", "Randomize octave across generations", false);
    }

    // Shuffle
    vary (add (list ("chordmelodyshuffle", "Mode:", { "Auto", "Bars", "Chords", "Phrases" }, 1,
                     "Grouping unit (Auto, Bars, Chords, Phrases)", "mode", "mode")),
          "mode", "modeVary", "Randomize mode across generations", true);
    vary (add (percentSlider ("chordmelodyshuffle", "Depth:", 100.0, "Shuffle intensity (0=minimal, 100=maximum)", "depth")), "depth",
          "depthVary", "Randomize depth across generations", false);
    {
        // No helper covers the on/off kind, so the row starts from row() and sets its fields by
        // hand. The switch's state sits in the same numeric default field as list ids and slider
        // values, with 1.0 for on.
        auto& keepEnd = add (row ("chordmelodyshuffle", "Keep End:", EditorKind::onOffSwitch, "Preserve the ending segment during shuffle",
                                  "keepEnd", "keepEnd"));
        keepEnd.defaultValue = 1.0;
        keepEnd.maxEditorWidth = 44;
        keepEnd.maxEditorHeight = 24;
        vary (keepEnd, "keepEnd", "keepEndVary", "Randomize ending preservation across generations", false);
    }

    // Chord to melody
    {
        auto& method = add (chips ("chord2melody", "Method:", { "Patterns", "Random" }, 65,
                                   "Patterns = interval pattern from library, Random = algorithmic melody", "source", "source"));
        // The only row that sets this; the Melody chips of acidbass offer the same two options
        // without it.
        method.laysOutOnChange = true;
    }
    {
        auto& density =
            add (slider ("chord2melody", "Density:", 0.0, 100.0, 1.0, 50.0, "Note density (0=sparse, 100=dense)", "density", "density"));
        vary (density, "density", "densityVary", "Randomize density across generations", true);
        // The Length row below uses the same x, which keeps the two Vary switches in one column;
        // change both together.
        density.varyX = 220;
    }
    {
        auto& length = add (
            slider ("chord2melody", "Length:", 0.0, 100.0, 1.0, 60.0, "Note length (0=staccato, 100=legato)", "noteLength", "noteLength"));
        vary (length, "noteLength", "noteLengthVary", "Randomize note length across generations", false);
        length.varyX = 220;
    }
    {
        // This row never goes through vary() and gets no limits or default here, since the range
        // is chosen in the picker that opens on a click.
        auto& range = add (row ("chord2melody", "Note Range:", EditorKind::noteRange, "Click to set melody pitch range", "", ""));
        range.maxEditorWidth = 130;
    }

    return t;
}
} // namespace

const std::vector<ParameterSpec>& parameters()
{
    // buildParameters() runs only on the first call. Pointers to single specs stay valid
    // afterwards, as the finished vector is const and cannot reallocate.
    static const std::vector<ParameterSpec> table = buildParameters();
    return table;
}
} // namespace AlgorithmPanelTables
