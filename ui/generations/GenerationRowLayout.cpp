/*
 * Computes the strip's fixed areas from left to right and answers which control lies under a
 * point. Only the name stretches with the row's width.
 */
#include "ui/generations/GenerationRowLayout.h"

void GenerationRowLayout::place (int width, bool receiverMode, int chipCount)
{
    expandArea = { 4, 0, 14, 45 };
    selectArea = { 20, 0, 28, 45 };

    // Left edge of Play, from which everything to its right is measured.
    auto c = 49;
    if (receiverMode)
    {
        // Room for at most three chips: 3 * 22 - 2 + 8 = 72 pixels, ending at 121, short of Play
        // at 125.
        const auto w = chipCount == 0 ? 0 : juce::jmin (chipCount, 3) * 22 - 2 + 8;
        chipsArea = { 49, 0, w, 45 };
        c = 125;
    }

    playArea = { c, 0, 28, 45 };
    dragArea = { c + 31, 0, 35, 45 };
    thumbnailArea = { c + 69, 4, 120, 37 };
    deleteArea = { c + 195, 0, 28, 45 };
    favoriteArea = { c + 226, 0, 28, 45 };
    // Leaves 4 pixels at the right: with width 800 and c 49, it runs from 308 to 796.
    nameArea = { c + 259, 0, width - c - 263, 45 };
}

GenerationRowLayout::Part GenerationRowLayout::partAt (juce::Point<int> p) const
{
    // Chips, thumbnail and name are absent, so points there give none.
    const std::pair<juce::Rectangle<int>, Part> parts[] {
        { expandArea, Part::expand }, { selectArea, Part::select }, { playArea, Part::play },
        { dragArea, Part::drag },     { deleteArea, Part::remove }, { favoriteArea, Part::favorite },
    };

    for (const auto& [area, part] : parts)
        if (area.contains (p))
            return part;

    return Part::none;
}

juce::String GenerationRowLayout::tooltipFor (Part part, bool playing)
{
    switch (part)
    {
    case Part::expand:
        return "Click to show details";
    case Part::select:
        return "Include in 'Play Selected'";
    case Part::play:
        return playing ? "Stop playback" : "Play this generation";
    case Part::drag:
        return "Drag file into DAW";
    case Part::remove:
        return "Delete this generation. Press Cmd/Ctrl+Z to undo.";
    case Part::favorite:
        return "Toggle favorite";
    case Part::none:
        break;
    }
    return {};
}
