#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One numbered chip of the count selector. */
class CountChipButton : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    explicit CountChipButton (int number);

    std::function<void()> onClick;
    const int number;
    bool isSelected = false;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CountChipButton)
};

/** The "Variations" picker: eight chips 1 to 8 in two rows of four under a caption, exactly one
    selected. Every selection, changed or not, is reported. */
class GenerationCountSelector : public juce::Component,
                                public juce::SettableTooltipClient
{
public:
    static constexpr int maxCount = 8;

    GenerationCountSelector();
    ~GenerationCountSelector() override;

    std::function<void (int count)> onChange;

    /** Selects `count`, limited to 1..8, and reports the limited value. */
    void setSelectedCount (int count);
    int getSelectedCount() const noexcept { return selectedCount; }

    juce::Label titleLabel;
    std::vector<std::unique_ptr<CountChipButton>> chips;

    void resized() override;

private:
    int selectedCount = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationCountSelector)
};
