#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A single-choice row (or grid) of rounded chips, one per option. A chip selects on the press;
    every valid selection, by the user or from code, is reported through onChange. Chips keep
    their given width where a row of them fits the selector; in a narrower selector every chip of
    the row narrows alike, so none lies beyond its right edge. */
class ChipSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** One option's chip. */
    class ChipButton : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit ChipButton (const juce::String& text);

        std::function<void()> onClick;

        juce::String text;
        bool isSelected = false;
        float fontSize = 0.0f; ///< 0: chosen by the text's length
        juce::Colour selectedColour { 0xffff8c00 };
        bool useSelectedColour = false;

        /** The bold font height a chip draws its text at. */
        float getEffectiveFontSize() const;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipButton)
    };

    /** An initial index outside the options leaves no chip selected and selectedIndex at 0. */
    ChipSelector (const juce::StringArray& options, int initialIndex, int chipWidth);
    ~ChipSelector() override;

    std::function<void (int index, const juce::String& text)> onChange;

    /** Selects a chip and reports it; an index outside the chips is ignored. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** The selected chip's text; empty when the index lies outside the chips. */
    juce::String getSelectedText() const;

    void setFontSize (float size);
    void setSelectedColour (juce::Colour colour);

    /** Chips per row; 0 puts them all on one row. */
    void setChipsPerRow (int count)
    {
        chipsPerRow = count;
        resized();
    }
    /** Chip height; 0 means the selector's own height on one row, or the given chip width in a grid. */
    void setChipHeight (int height)
    {
        chipHeight = height;
        resized();
    }

    std::vector<std::unique_ptr<ChipButton>> chips;

    void resized() override;

private:
    static constexpr int chipGap = 2;

    /** The given chip width, or less when `perRow` chips of it and their gaps pass the right edge. */
    int fittedChipWidth (int perRow) const;

    int selectedIndex = 0;
    int chipWidth = 0;
    int chipsPerRow = 0;
    int chipHeight = 0;
    float fontSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipSelector)
};
