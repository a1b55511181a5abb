#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** How many variations the AI tab asks for: six small numbered chips, 1 to 6, in two rows of
    three; exactly one is lit. */
class AIVariationCountSelector : public juce::Component
{
public:
    /** One numbered chip; a press selects it. */
    class ChipButton : public juce::Component
    {
    public:
        explicit ChipButton (int value);
        ~ChipButton() override;

        std::function<void()> onClick;
        int value = 1;
        bool selected = false;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        static constexpr juce::uint32 selectedColour = 0xff3d85c6;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipButton)
    };

    explicit AIVariationCountSelector (int initialCount);
    ~AIVariationCountSelector() override;

    /** Called with the new count after a chip press. */
    std::function<void (int)> onChange;

    /** Lights the chip of `count` (kept within 1 to 6) without calling onChange. */
    void setSelectedCount (int count);
    int getSelectedCount() const noexcept { return selectedCount; }

    ChipButton& getChip (int index) { return *chips[(size_t) index]; }

    static constexpr int minimumCount = 1;
    static constexpr int maximumCount = 6;

    void resized() override;

private:
    void chipPressed (int value);

    std::vector<std::unique_ptr<ChipButton>> chips;
    int selectedCount = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AIVariationCountSelector)
};
