#pragma once

#include "ui/algorithms/GenerateRequestDispatcher.h"
#include "ui/quick/QuickshotChoiceStore.h"
#include "ui/quick/QuickshotRequest.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/PrimaryButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class OrvantisAudioProcessor;
class PianoRoll;

/** The Easy tab: say what the input is (Chords or Melody, or let the chord lane tell), pick one
    of three actions, adjust the few choices that action has, choose how many results and press
    Generate. One click sends one request; its results join the list and the first is armed to
    start on the next bar.

    Every choice is kept in the settings ("algorithms" / "quickshot") and restored when the tab
    is built again. Message thread only; the processor outlives the tab.
*/
class QuickshotPanel : public juce::Component
{
public:
    using AlertPresenter = std::function<void (const juce::String& title, const juce::String& message)>;

    explicit QuickshotPanel (OrvantisAudioProcessor&);
    ~QuickshotPanel() override;

    /** The master input; set by the owner after construction. Null: no detection, no Generate. */
    PianoRoll* pianoRoll = nullptr;

    juce::Component* getGenerateButton() noexcept { return &generateButton; }
    PrimaryButton& getPrimaryGenerateButton() noexcept { return generateButton; }

    /** The owner's call after the master input's chord lane was computed again: unless the user
        chose the input type by hand, the type follows the lane (chords when it holds any). */
    void updateAutoDetection();

    /** Selects action `index` (brought into 0..2), shows its rows and stores it. */
    void selectAction (int index);
    void updateActionLabels();
    void updateParamsForAction();
    void updateBassSubChips();
    void updateBassSliderVisibility();

    /** The Generate button's click. */
    void onGenerateClicked();

    /** Replaces the alert window (tests). Default: an asynchronous warning box with "OK". */
    void setAlertPresenter (AlertPresenter presenter);

    /** Replaces the way the request leaves (tests). Default: the processor's executeAlgorithmsAsync. */
    void setRequestSender (GenerateRequestDispatcher::RequestSender sender);

    /** Replaces the random draws of the request (tests). Default: the framework's shared generator. */
    void setRandomSource (QuickshotRequest::RandomSource source);

    int getInputType() const noexcept { return inputType; }
    int getAction() const noexcept { return action; }
    bool isInputTypeManual() const noexcept { return manualInputType; }

    /** The choices as the controls hold them now, as a click reads them. */
    QuickshotRequest::Choices readChoices() const;

    /** The controls, for the master panel's tests and the screenshots. */
    ChipSelector& getInputChips() noexcept { return *inputChips; }
    juce::Label& getAutoDetectCaption() noexcept { return autoDetectLabel; }
    juce::TextButton& getActionButton (int index) { return *actionButtons.at ((size_t) index); }
    ChipSelector& getCountChips() noexcept { return *countChips; }
    QuickshotChoiceStore& getChoiceStore() noexcept { return choiceStore; }

    /** The chip row or slider stored under `settingsKey`, and the label of its row; nullptr for
        another key. */
    ChipSelector* getChipRow (const juce::String& settingsKey) const;
    juce::Slider* getSlider (const juce::String& settingsKey) const;
    juce::Label* getRowLabel (const juce::String& settingsKey) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct ChipRow
    {
        juce::String key;
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<ChipSelector> chips;
    };

    struct SliderRow
    {
        juce::String key;
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<juce::Slider> slider;
    };

    void buildInputRow();
    void buildActionButtons();
    void buildParameterRows();
    void buildCountRow();
    void restoreChoices();
    void restoreChip (const juce::String& key, int maxIndex);
    void restoreSlider (const juce::String& key, int fallback);

    ChipRow& addChipRow (const juce::String& key, const juce::String& text, const juce::String& tooltip, const juce::StringArray& options,
                         const juce::StringArray& chipTooltips, int chipWidth, int initialIndex);
    SliderRow& addSliderRow (const juce::String& key, const juce::String& text, const juce::String& labelTooltip,
                             const juce::String& sliderTooltip, int initialValue);
    void installBassStyleHandler();

    ChipRow* findChipRow (const juce::String& key) const;
    SliderRow* findSliderRow (const juce::String& key) const;
    void setRowVisible (const juce::String& key, bool visible);
    bool isRowVisible (const juce::String& key) const;
    juce::String chipText (const juce::String& key, const juce::String& fallback) const;
    int sliderValue (const juce::String& key, int fallback) const;

    static constexpr const char* autoDetected = "auto-detected";

    /** The input type the chord lane tells: melody without chords, else chords. */
    int detectedInputType() const;
    void showInputType (int type);

    void layOutChoiceRow (juce::Rectangle<int> row, std::initializer_list<const char*> keys);
    void layOutBand (juce::Rectangle<int> band);

    void alert (const juce::String& title, const juce::String& message);
    void onResults (juce::Array<Generation> results);
    void finishClick (const GenerateRequestDispatcher::ClickSummary& summary);

    OrvantisAudioProcessor& processor;
    QuickshotChoiceStore choiceStore;

    int inputType = QuickshotRequest::chordsInput;
    int action = QuickshotRequest::changeAction;
    bool manualInputType = false;

    juce::Label inputLabel;
    std::unique_ptr<ChipSelector> inputChips;
    juce::Label autoDetectLabel;
    std::array<std::unique_ptr<juce::TextButton>, 3> actionButtons;
    std::vector<ChipRow> chipRows;
    std::vector<SliderRow> sliderRows;
    juce::Label countLabel;
    std::unique_ptr<ChipSelector> countChips;
    PrimaryButton generateButton { "Generate" };

    AlertPresenter alertPresenter;
    QuickshotRequest::RandomSource randomSource;
    // Last: goes first, so no completion reaches a panel being destroyed.
    std::unique_ptr<GenerateRequestDispatcher> dispatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickshotPanel)
};
