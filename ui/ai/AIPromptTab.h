#pragma once

#include "ui/ai/AIPromptAids.h"
#include "ui/ai/AIVariationCountSelector.h"
#include "ui/ai/QuotaGenerateButton.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/ToggleChipLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The AI tab's page: the input line, the request editor with its aids (clear, recent requests,
    Inspire Me, quick ideas), the genre chips, the boldness slider, the variation count, the
    Generate button and, with "showTestControls", the Prompt and Bypass LLM test buttons.

    The page keeps its own choices (boldness in "ui"/"ai2Boldness", the count in the "ai2"
    parameters, the genre for the session) and fills its editor; the master panel runs what the
    Generate, Prompt and Bypass LLM buttons ask for. While the button shows a used-up daily
    allowance the page ticks once a second, so the allowance is asked for again after its reset
    whatever else runs. Message thread only. */
class AIPromptTab : public juce::Component, private juce::Timer
{
public:
    AIPromptTab();
    ~AIPromptTab() override;

    /** The master panel's handlers. onShowPrompt gets whether Shift was held. */
    std::function<void()> onGenerate;
    std::function<void (bool shiftHeld)> onShowPrompt;
    std::function<void()> onPassthrough;
    /** A tick while a used-up daily allowance is shown. */
    std::function<void()> onAllowanceTick;
    /** Shows an alert box (title, message, icon); without one, the framework's box on the page. */
    std::function<void (const juce::String&, const juce::String&, juce::MessageBoxIconType)> showAlert;

    /** The request as typed, the lit genre chip's text, the slider and the count. */
    juce::String getPromptText() const { return promptEditor.getText(); }
    const juce::String& getSelectedGenre() const noexcept { return selectedGenre; }
    float getBoldness() const { return (float) boldnessSlider.getValue(); }
    int getVariationCount() const noexcept { return variationSelector.getSelectedCount(); }

    /** Replaces the input line's text. */
    void setInputInfo (const juce::String& text);

    /** Starts or stops the allowance tick. */
    void watchAllowance (bool exhaustedShown);
    bool isWatchingAllowance() const noexcept { return isTimerRunning(); }

    /** Lights the chip whose text is `genre`. */
    void selectGenre (const juce::String& genre);

    /** The random request of Inspire Me. */
    static juce::String generateRandomPrompt();

    /** The help callout's text. */
    static juce::String helpText();

    //==============================================================================
    // The page's parts, for the panel and for tests.
    QuotaGenerateButton& getGenerateButton() noexcept { return generateButton; }
    juce::Label& getInputInfoLabel() noexcept { return inputInfoLabel; }
    juce::Label& getExperimentalLabel() noexcept { return experimentalLabel; }
    juce::TextButton& getHelpButton() noexcept { return helpButton; }
    juce::TextEditor& getPromptEditor() noexcept { return promptEditor; }
    juce::DrawableButton& getHistoryButton() noexcept { return historyButton; }
    juce::DrawableButton& getClearButton() noexcept { return clearButton; }
    juce::DrawableButton& getInspireButton() noexcept { return inspireButton; }
    int getNumQuickIdeaButtons() const noexcept { return (int) quickIdeaButtons.size(); }
    juce::TextButton& getQuickIdeaButton (int index) { return *quickIdeaButtons[(size_t) index]; }
    int getNumGenreButtons() const noexcept { return (int) genreButtons.size(); }
    juce::TextButton& getGenreButton (int index) { return *genreButtons[(size_t) index]; }
    juce::Slider& getBoldnessSlider() noexcept { return boldnessSlider; }
    AIVariationCountSelector& getVariationSelector() noexcept { return variationSelector; }
    juce::TextButton& getShowPromptButton() noexcept { return showPromptButton; }
    juce::TextButton& getPassthroughButton() noexcept { return passthroughButton; }
    OrvantisHelpOverlay& getHelpOverlay() noexcept { return helpOverlay; }

    /** The recent-requests menu as its button opens it (ids 1 to n, newest first); empty when
        there are none. */
    static juce::PopupMenu makeHistoryMenu (const juce::StringArray& prompts);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* genres[] = { "None", "House", "Techno", "Hip-Hop", "Pop", "R&B", "Trance" };

private:
    void buildTopRow();
    void buildRequestEditor();
    void buildIconButtons();
    void setupAI2QuickIdeaButtons();
    void buildGenreChips();
    void buildBoldness();
    void buildBottomRow();
    void updateGenreButtonStates();
    void onAI2HistoryClicked();
    void historyChosen (int result, const juce::StringArray& prompts);
    void inspireClicked();
    void clearClicked();
    void quickIdeaClicked (const juce::String& prompt);
    void showHelp();
    void alert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);
    void timerCallback() override;

    juce::Label inputInfoLabel;
    juce::Label experimentalLabel;
    juce::TextButton helpButton { "?" };
    juce::TextEditor promptEditor;
    juce::DrawableButton clearButton { "clearPrompt", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton historyButton { "AI2History", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton inspireButton { "InspireMe", juce::DrawableButton::ImageOnButtonBackground };
    juce::Label quickIdeasTitle;
    std::vector<std::unique_ptr<juce::TextButton>> quickIdeaButtons;
    juce::Label genreTitle;
    ToggleChipLook genreChipLook; ///< before the chips, which it outlives
    std::vector<std::unique_ptr<juce::TextButton>> genreButtons;
    juce::String selectedGenre { "None" };
    juce::Label boldnessTitle;
    juce::Slider boldnessSlider;
    AIVariationCountSelector variationSelector;
    QuotaGenerateButton generateButton;
    juce::TextButton showPromptButton { "Prompt" };
    juce::TextButton passthroughButton { "Bypass LLM" };
    OrvantisHelpOverlay helpOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AIPromptTab)
};
