#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The fixed tables of the Pro tab: its nine cards and every parameter row of their sections.
    The item and chip texts are the very words the algorithms compare, so they are shown and
    handed on unchanged. */
namespace AlgorithmPanelTables
{
/** One algorithm card. */
struct CardSpec
{
    const char* id;
    const char* shortName;
    const char* fullName;
    const char* description;
    const char* iconText;
    juce::uint32 colour;
    const char* tooltip;
    const char* iconData;
    int iconSize;
};

/** A text of these tables as JUCE should read it: the tables are written in UTF-8, and a plain
    char pointer would be read byte by byte as Latin-1. */
inline juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

/** The nine cards in construction order. */
const std::vector<CardSpec>& cards();

/** The card ids in the order of the grid: top row left to right, then the bottom row. Every scan
    of the cards (stepping, counting, clearing, requests) runs in this order. */
const juce::StringArray& gridOrder();

/** The hints shown while no card is on. */
const juce::StringArray& hints();

/** What kind of editor a parameter row has. */
enum class EditorKind
{
    list,        ///< drop-down list; stores the item id, hands on the item text
    slider,      ///< horizontal slider with a value box; stores a float
    chips,       ///< chip row; stores the chip index, hands on the chip text
    onOffSwitch, ///< an on/off switch; stores a bool, hands on "true" / "false"
    noteRange    ///< a button that opens the note range picker; stores three integers
};

/** One parameter row of a card. An empty settings key means the editor is not kept between
    sessions; an empty state key means the row has no Vary switch. */
struct ParameterSpec
{
    const char* cardId;
    const char* label;
    EditorKind kind;
    juce::StringArray items; ///< list items (ids 1..) or chip texts (indices 0..)
    double minimum = 0.0, maximum = 100.0, interval = 1.0;
    int decimals = 0;          ///< decimals shown and handed on (sliders)
    double defaultValue = 0.0; ///< list id, chip index, slider value or switch state
    double restoreFloor = 0.0; ///< a stored slider value below this is ignored
    const char* tooltip = "";
    const char* settingsKey = "";
    const char* varyKey = "";
    const char* stateKey = "";
    const char* varyTooltip = "";
    bool varyAtStart = false;
    const char* parameterKey = ""; ///< the key the algorithm reads
    int chipWidth = 0;
    int maxEditorWidth = 140;
    int maxEditorHeight = 0; ///< 0: the row's height
    int varyX = 212;
    bool darkValueBoxOutline = false;
    bool storesOnChange = true;   ///< false: the editor only shows its value until Generate reads it
    bool laysOutOnChange = false; ///< the panel lays itself out again after a change
};

/** Every parameter row of every card, grouped by card in construction order, rows in order. */
const std::vector<ParameterSpec>& parameters();

/** The card order in which the stored values are read back at construction. */
const juce::StringArray& restoreOrder();

/** The note range picker's presets of the chord-to-melody card. */
struct RangePreset
{
    const char* name;
    int low;
    int high;
};

const std::vector<RangePreset>& noteRangePresets();

constexpr int defaultLowNote = 48;
constexpr int defaultHighNote = 72;
constexpr int defaultRangePreset = 1;
/** The preset index of a range the user dragged by hand (the number of presets). */
constexpr int customRangePreset = 4;
/** The narrowest range the picker allows, in semitones. */
constexpr int minimumRangeSpan = 12;
} // namespace AlgorithmPanelTables
