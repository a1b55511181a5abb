#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the parts of a generation row's 45-pixel strip sit: expand, Sel, receiver chips, Play,
    drag grip, thumbnail, Del, Fav and the name. The row places it at every layout and asks it
    what a point hits; the painter draws into its areas. */
class GenerationRowLayout
{
public:
    /** The strip's controls, as a press or a hover finds them. */
    enum class Part
    {
        none,
        expand,
        select,
        play,
        drag,
        remove,
        favorite
    };

    /** Places the strip for a row of `width`; with receiver mode on, `chipCount` chips sit
        between Sel and Play. */
    void place (int width, bool receiverMode, int chipCount);

    /** False until the first place(). */
    bool isPlaced() const noexcept { return ! expandArea.isEmpty(); }

    /** The control under `p`, left and top edges inside, right and bottom outside. */
    Part partAt (juce::Point<int> p) const;

    /** The tooltip over a part; Play's depends on whether the row plays. */
    static juce::String tooltipFor (Part, bool playing);

    juce::Rectangle<int> getExpandArea() const noexcept { return expandArea; }
    juce::Rectangle<int> getSelectArea() const noexcept { return selectArea; }
    juce::Rectangle<int> getPlayArea() const noexcept { return playArea; }
    juce::Rectangle<int> getDragArea() const noexcept { return dragArea; }
    juce::Rectangle<int> getDeleteArea() const noexcept { return deleteArea; }
    juce::Rectangle<int> getFavoriteArea() const noexcept { return favoriteArea; }
    juce::Rectangle<int> getNameArea() const noexcept { return nameArea; }
    juce::Rectangle<int> getChipsArea() const noexcept { return chipsArea; }
    juce::Rectangle<int> getThumbnailArea() const noexcept { return thumbnailArea; }

private:
    juce::Rectangle<int> expandArea, selectArea, playArea, dragArea, deleteArea, favoriteArea, nameArea;
    juce::Rectangle<int> chipsArea, thumbnailArea;
};
