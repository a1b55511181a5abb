#pragma once

#include "core/engines/Generation.h"
#include "ui/algorithms/AlgorithmEditorSnapshot.h"
#include "ui/algorithms/AlgorithmParameterRow.h"
#include "ui/widgets/AlgorithmButton.h"
#include "ui/widgets/GenerationCountSelector.h"
#include "ui/widgets/NoteRangeOverlay.h"
#include "ui/widgets/PrimaryButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class OrvantisAudioProcessor;
class AlgorithmGenerateController;
class PianoRoll;

/** The Pro tab: nine algorithm cards that the user switches on and off, the parameter section of
    the card being edited (one row per parameter, most with a Vary switch), a results count from
    1 to 8, the Generate button and, for developers, a Bypass button.

    While at least one card is on, exactly one of them is the edited card; the header between the
    cards and the section names it and steps through the cards that are on. Every scan of the
    cards runs in the grid's order (top row left to right, then the bottom row). */
class AlgorithmPanel : public juce::Component
{
public:
    using GenerationCountSelector = ::GenerationCountSelector;
    using CountChipButton = ::CountChipButton;
    using AlgorithmParameterState = ::AlgorithmParameterState;

    explicit AlgorithmPanel (OrvantisAudioProcessor&);
    ~AlgorithmPanel() override;

    /** Makes the card with this id the edited one. */
    void showParametersForAlgorithm (const juce::String& algorithmId);
    /** Brings the edited card and the header in line with the cards that are on after one went off. */
    void updateParameterPanelVisibility();
    /** Edits the previous (-1) or next (+1) card that is on, wrapping around. */
    void navigateEditing (int direction);
    void syncEditingButtonStates();
    void updateEditingHeader();
    /** "Generate", or "Generate (n)" while more than one card is on; left alone while a request runs. */
    void updateGenerateButtonText();

    /** True when a parameter of that card is varied across the results of one Generate. */
    bool anyTogglesEnabled (const juce::String& algorithmId) const;

    /** The Generate button's click: the selected cards' requests on the input's loop region. */
    void onGenerateButtonClicked();
    /** One request's generations, back on the message thread. */
    void onAlgorithmsComplete (juce::Array<Generation> results);
    /** The parameter objects of a varying card, one per result. */
    std::vector<juce::var> generateParameterSets (const juce::String& algorithmId, const juce::var& baseParams, int count) const;

    /** The cards and editors as they are now, with the input from `inputPianoRoll`: what the
        requests are built from. The motif card's lengths go out in order (a minimum above the
        maximum is swapped). */
    AlgorithmEditorSnapshot takeSnapshot() const;

    /** Regenerates one generation with the algorithm that made it. */
    void regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId);

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // What the tests and the generate path read

    /** The card with this id, or nullptr. */
    AlgorithmButton* getCard (const juce::String& algorithmId) const;
    /** The ids of the cards that are on, in grid order. */
    juce::StringArray getSelectedAlgorithmIds() const;
    const juce::String& getEditingAlgorithmId() const noexcept { return editingAlgorithmId; }
    /** The rows of a card's section, in order; empty for an unknown id. */
    const std::vector<std::unique_ptr<AlgorithmParameterRow>>& getRows (const juce::String& algorithmId) const;
    /** A card's row by its settings key, state key or the key the algorithm reads; nullptr when none. */
    AlgorithmParameterRow* findRow (const juce::String& algorithmId, const juce::String& key) const;
    /** The note range picker of the last click on the range button, or nullptr before the first. */
    NoteRangeOverlay* getNoteRangeOverlay() const noexcept { return noteRangeOverlay.get(); }

    /** The cards' Vary switches and held values, by card id and state key. */
    std::map<juce::String, AlgorithmParameterStates>& getParameterStates() noexcept { return parameterStates; }

    /** The master input whose loop region Generate reads; set by the master panel, not owned. */
    void setInputPianoRoll (PianoRoll* roll) noexcept { inputPianoRoll = roll; }
    PianoRoll* getInputPianoRoll() const noexcept { return inputPianoRoll; }

    /** Switches every card off and shows a fresh hint. */
    void clearSelections();

    /** The cross of the clear button at an opacity (0..1). */
    static std::unique_ptr<juce::Drawable> createClearIcon (float opacity);

    //==============================================================================
    // The panel's parts, open to the tests and screenshots.

    /** The cards in construction order. */
    const std::vector<std::unique_ptr<AlgorithmButton>>& getCards() const noexcept { return cards; }
    juce::Component& getCardContainer() noexcept { return cardContainer; }
    juce::DrawableButton& getClearSelectionsButton() noexcept { return *clearSelectionsButton; }
    juce::Label& getPlaceholderLabel() noexcept { return placeholderLabel; }
    const juce::Label& getPlaceholderLabel() const noexcept { return placeholderLabel; }
    juce::Label& getEditingLabel() noexcept { return editingLabel; }
    const juce::Label& getEditingLabel() const noexcept { return editingLabel; }
    juce::Label& getEditingNameLabel() noexcept { return editingNameLabel; }
    const juce::Label& getEditingNameLabel() const noexcept { return editingNameLabel; }
    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    const juce::TextButton& getPreviousButton() const noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    const juce::TextButton& getNextButton() const noexcept { return nextButton; }
    juce::Label& getEditingCounterLabel() noexcept { return editingCounterLabel; }
    const juce::Label& getEditingCounterLabel() const noexcept { return editingCounterLabel; }
    juce::Component& getParameterContainer() noexcept { return parameterContainer; }
    juce::Label& getVaryHeaderLabel() noexcept { return varyHeaderLabel; }
    GenerationCountSelector& getCountSelector() noexcept { return countSelector; }
    /** The Generate button (the editor's flow arrow points at its level). */
    PrimaryButton* getGenerateButton() noexcept { return &generateButton; }
    /** The developers' Bypass button. */
    juce::TextButton& getBypassButton() noexcept { return testButton; }
    AlgorithmGenerateController& getGenerateController() noexcept { return *generateController; }

private:
    void buildCards();
    void buildClearButton();
    void buildHeader();
    void buildParameterRows();
    void buildCountSelector();
    void buildButtons();
    void restoreGenerationCount();
    void restoreParameters();
    void holdRowSavesUntilSettled();
    void releaseRowSaves();

    void cardToggled (AlgorithmButton& card, bool isOn);
    void cardSettingsClicked (AlgorithmButton& card);
    void showNoteRangePicker (AlgorithmParameterRow& row);
    void layoutParameterRows();

    /** The cards that are on, in grid order. */
    juce::Array<AlgorithmButton*> getSelectedCardsInGridOrder() const;
    juce::Array<AlgorithmButton*> getCardsInGridOrder() const;

    OrvantisAudioProcessor& processor;
    juce::String editingAlgorithmId;
    std::map<juce::String, AlgorithmParameterStates> parameterStates;
    PianoRoll* inputPianoRoll = nullptr;

    // The panel's parts, in the order they are built.
    std::vector<std::unique_ptr<AlgorithmButton>> cards; ///< in construction order
    juce::Component cardContainer;
    std::unique_ptr<juce::DrawableButton> clearSelectionsButton;
    std::map<juce::String, std::vector<std::unique_ptr<AlgorithmParameterRow>>> rowsByCard;
    std::unique_ptr<NoteRangeOverlay> noteRangeOverlay;
    juce::Label placeholderLabel;
    juce::Label editingLabel;
    juce::Label editingNameLabel;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::Label editingCounterLabel;
    juce::Component parameterContainer;
    juce::Label varyHeaderLabel;
    GenerationCountSelector countSelector;
    PrimaryButton generateButton { "Generate" };
    juce::TextButton testButton { "Bypass" };
    std::unique_ptr<AlgorithmGenerateController> generateController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgorithmPanel)
};
