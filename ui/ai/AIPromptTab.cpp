/*
 * Builds the AI page's controls once in the constructor, places them in resized() and turns clicks
 * into editor text, stored settings or calls to the owner's handlers. Boldness and variation count
 * are read from the settings at construction and written back when changed, whereas the genre and
 * the request live in the page's members. The owner reads these choices through the getters when a
 * handler fires. A one-second timer, switched by watchAllowance(), forwards ticks to the owner.
 */
#include "ui/ai/AIPromptTab.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/widgets/IconFaces.h"

#include <BinaryData.h>

namespace
{
OVLogger& logger()
{
    return *OVLogger::getInstance();
}

// Dereferenced without a test, so getInstance() has to yield an object whenever the page uses it.
SettingsManager& settings()
{
    return *SettingsManager::getInstance();
}

// The id under which the variation count is both read and saved; the two must agree or a saved
// count would not be found again.
const juce::String aiAlgorithmId ("ai2");

// Returns the label it was given, so that styling and adding it fit in one expression.
juce::Label& captionStyle (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xff5a5a5a));
    return label;
}

// Gives 50 when "ui" or the key is missing or the value is no number, such as text or a bool. A
// fraction is cut, 62.7 to 62. The range is not checked here; the slider limits the value to 0 to
// 100 when it is set.
int storedBoldness()
{
    const juce::ScopedLock lock (settings().getLock());
    const auto ui = settings().getConfigData().getProperty ("ui", {});
    const auto stored = ui.getProperty ("ai2Boldness", 50);
    return stored.isInt() || stored.isInt64() || stored.isDouble() ? (int) stored : 50;
}

// Changes one key inside "ui" and leaves its other keys alone.
void storeBoldness (int value)
{
    {
        const juce::ScopedLock lock (settings().getLock());
        if (auto* root = settings().getConfigData().getDynamicObject())
        {
            // This var shares its object with the tree, so setting the property below changes the
            // stored data without writing "ui" back. Only a new object, made when "ui" is missing
            // or no object, has to be put into the root first.
            auto ui = root->getProperty ("ui");
            if (ui.getDynamicObject() == nullptr)
            {
                ui = juce::var (new juce::DynamicObject());
                root->setProperty ("ui", ui);
            }
            ui.getDynamicObject()->setProperty ("ai2Boldness", value);
        }
    }
    // Called after the block, so this function no longer holds the lock while the settings are
    // saved.
    settings().save();
}

// A bitmap has no fill colour to fade, so the strength is set as the image's opacity. The image
// cache can hand back the decoded picture when several strengths are asked for.
std::unique_ptr<juce::Drawable> historyIcon (float alpha)
{
    auto image = std::make_unique<juce::DrawableImage>();
    image->setImage (juce::ImageCache::getFromMemory (BinaryData::history_png, BinaryData::history_pngSize));
    image->setOpacity (alpha);
    return image;
}

// The stick runs from the lower left to (10, 6), and the four-pointed star is centred just beyond
// its tip at (11, 5).
std::unique_ptr<juce::Drawable> wandIcon (float alpha)
{
    juce::Path wand;
    wand.startNewSubPath (3.0f, 13.0f);
    wand.lineTo (10.0f, 6.0f);
    auto group = std::make_unique<juce::DrawableComposite>();
    // release() hands the drawable over: a DrawableComposite deletes its children, so keeping a
    // second owner would delete it twice.
    group->addAndMakeVisible (IconFaces::stroked (wand, 1.5f, alpha).release());

    juce::Path star;
    star.addStar ({ 11.0f, 5.0f }, 4, 1.0f, 2.5f);
    auto starDrawable = std::make_unique<juce::DrawablePath>();
    starDrawable->setPath (star);
    starDrawable->setFill (juce::Colours::lightgrey.withAlpha (alpha));
    group->addAndMakeVisible (starDrawable.release());
    return group;
}

void setUpIconButton (juce::DrawableButton& button, const juce::String& tooltip, const IconFaces::Drawing& draw)
{
    IconFaces::apply (button, draw);
    button.setTooltip (tooltip);
}

/** Lays out buttons of equal width, 4 pixels apart, across `width` from x. */
template <typename Buttons> void layOutRow (Buttons& buttons, int x, int y, int width, int height)
{
    const int n = (int) buttons.size();
    // Guards the division below.
    if (n == 0)
        return;
    // n buttons have n - 1 gaps, hence 4 * n - 4 pixels less. Seven buttons in 300 pixels get (300
    // - 28 + 4) / 7 = 39 each and end at 297; the 3 pixels lost to rounding stay free on the
    // right.
    const int each = (width - 4 * n + 4) / n;
    for (int i = 0; i < n; ++i)
        buttons[(size_t) i]->setBounds (x + i * (each + 4), y, each, height);
}
} // namespace

// The stored count is pulled into the selector's range before the selector is made, so an outdated
// or hand-edited value still selects a valid count. The selector's onChange is set later, in
// buildBottomRow(), so this first value is not saved back.
AIPromptTab::AIPromptTab()
    : variationSelector (juce::jlimit (AIVariationCountSelector::minimumCount, AIVariationCountSelector::maximumCount,
                                       settings().getAlgorithmIntParam (aiAlgorithmId, "variationCount", 1)))
{
    buildTopRow();
    buildRequestEditor();
    buildIconButtons();

    addAndMakeVisible (captionStyle (quickIdeasTitle, "Add quick ideas to prompt"));
    setupAI2QuickIdeaButtons();
    addAndMakeVisible (captionStyle (genreTitle, "Select genre"));
    buildGenreChips();
    buildBoldness();
    buildBottomRow();
}

AIPromptTab::~AIPromptTab()
{
    // Ends the ticks while onAllowanceTick still exists; the Timer base is destroyed only after
    // the page's members.
    stopTimer();
}

//==============================================================================
void AIPromptTab::buildTopRow()
{
    // Shown until the owner calls setInputInfo() for the first time.
    inputInfoLabel.setText ("Input: -- (record or load MIDI)", juce::dontSendNotification);
    inputInfoLabel.setFont (juce::Font (11.0f));
    inputInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    inputInfoLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (inputInfoLabel);

    // The escaped bytes are UTF-8 and need fromUTF8(), as a juce::String made directly from a char
    // pointer expects plain ASCII.
    experimentalLabel.setText (juce::String::fromUTF8 ("\xe2\x9a\xa0 Experimental - Results vary by LLM"), juce::dontSendNotification);
    experimentalLabel.setFont (juce::Font (11.0f, juce::Font::italic));
    experimentalLabel.setColour (juce::Label::textColourId, juce::Colour (0xccff8c00));
    experimentalLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (experimentalLabel);

    helpButton.setTooltip ("Show AI/LLM help");
    helpButton.onClick = [this] { showHelp(); };
    addAndMakeVisible (helpButton);
}

void AIPromptTab::buildRequestEditor()
{
    promptEditor.setMultiLine (true);
    // Return adds a line to the request instead of sending it; generating is left to the button.
    promptEditor.setReturnKeyStartsNewLine (true);
    promptEditor.setTextToShowWhenEmpty ("What do you want? (e.g., 'Add funky chords underneath')", juce::Colour (0xff888888));
    promptEditor.setTooltip ("Describe what you want the AI to create");
    addAndMakeVisible (promptEditor);
}

// Gives the three buttons their picture, tooltip and action. Their place in the column comes from
// resized(), not from the order here.
void AIPromptTab::buildIconButtons()
{
    setUpIconButton (historyButton, "Recent prompts", historyIcon);
    historyButton.onClick = [this] { onAI2HistoryClicked(); };
    setUpIconButton (clearButton, "Clear prompt", IconFaces::cross);
    clearButton.onClick = [this] { clearClicked(); };
    setUpIconButton (inspireButton, "Generate random creative prompt", wandIcon);
    inspireButton.onClick = [this] { inspireClicked(); };

    addAndMakeVisible (clearButton);
    addAndMakeVisible (historyButton);
    addAndMakeVisible (inspireButton);
}

// Runs once, from the constructor, so ideas changed in the settings appear when a page is next
// created.
void AIPromptTab::setupAI2QuickIdeaButtons()
{
    for (const auto& idea : AIPromptAids::readQuickIdeas (settings()))
    {
        auto button = std::make_unique<juce::TextButton> (idea.label);
        button->setTooltip (idea.prompt);
        // The click handler needs its own copy, because the list of ideas is gone once the loop
        // ends.
        const auto prompt = idea.prompt;
        button->onClick = [this, prompt] { quickIdeaClicked (prompt); };
        addAndMakeVisible (*button);
        // Moves the ownership, not the button, so the child added above stays valid. It has to
        // come last, since the local pointer is null afterwards.
        quickIdeaButtons.push_back (std::move (button));
    }
    logger().logDebug ("LeftPanel: Set up " + juce::String ((int) quickIdeaButtons.size()) + " quick idea buttons");
}

void AIPromptTab::buildGenreChips()
{
    for (const auto* genre : genres)
    {
        auto button = std::make_unique<juce::TextButton> (genre);
        // A click must not flip the chip by itself: selectGenre() sets the state of all chips, so
        // clicking the lit one leaves it lit.
        button->setClickingTogglesState (false);
        button->setLookAndFeel (&genreChipLook); // drawn in the colours the selection gives it
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe0e0e0));
        const juce::String text (genre);
        button->onClick = [this, text] { selectGenre (text); };
        addAndMakeVisible (*button);
        genreButtons.push_back (std::move (button));
    }
    // Lights the chip of the initial genre, "None".
    updateGenreButtonStates();
}

void AIPromptTab::buildBoldness()
{
    boldnessTitle.setText ("How different?", juce::dontSendNotification);
    boldnessTitle.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    addAndMakeVisible (boldnessTitle);

    boldnessSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    boldnessSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Has to come before setValue(), which limits the value to the current range; with a slider's
    // default range of 0 to 10 a stored 50 would turn into 10. The step of 1 keeps values whole,
    // so the cast in the handler loses nothing.
    boldnessSlider.setRange (0.0, 100.0, 1.0);
    boldnessSlider.setTooltip ("How different from the original (Subtle to Bold)");
    boldnessSlider.setValue (storedBoldness(), juce::dontSendNotification); // the stored value, not a change to save
    boldnessSlider.onValueChange = [this] { storeBoldness ((int) boldnessSlider.getValue()); };
    addAndMakeVisible (boldnessSlider);
}

void AIPromptTab::buildBottomRow()
{
    variationSelector.onChange = [] (int count)
    {
        settings().setAlgorithmIntParam (aiAlgorithmId, "variationCount", count);
        settings().save();
    };
    addAndMakeVisible (variationSelector);

    // The handler is looked up at the click, so the owner may set it after construction, and
    // without one the click does nothing. The two test buttons work the same way.
    generateButton.onClick = [this]
    {
        if (onGenerate)
            onGenerate();
    };
    addAndMakeVisible (generateButton);

    showPromptButton.setTooltip ("Show the full AI prompt");
    showPromptButton.onClick = [this]
    {
        // onClick carries no mouse event, so Shift is read from the current modifier keys.
        if (onShowPrompt)
            onShowPrompt (juce::ModifierKeys::currentModifiers.isShiftDown());
    };
    // Added without being shown; resized() decides the visibility of both test buttons from the
    // settings.
    addChildComponent (showPromptButton);

    passthroughButton.setTooltip ("Bypass LLM - apply post-processing to input MIDI directly");
    passthroughButton.onClick = [this]
    {
        if (onPassthrough)
            onPassthrough();
    };
    addChildComponent (passthroughButton);
}

//==============================================================================
void AIPromptTab::setInputInfo (const juce::String& text)
{
    inputInfoLabel.setText (text, juce::dontSendNotification);
}

void AIPromptTab::watchAllowance (bool exhaustedShown)
{
    // startTimer() on a running timer restarts its interval, so an owner that calls this more than
    // once a second would hold the tick back for good. The test leaves a running timer alone.
    if (exhaustedShown && ! isTimerRunning())
        startTimer (1000);
    else if (! exhaustedShown)
        stopTimer();
}

// Does not stop the timer itself; ticks go on until watchAllowance (false).
void AIPromptTab::timerCallback()
{
    if (onAllowanceTick)
        onAllowanceTick();
}

// The text is not checked against the list: one that matches no chip leaves them all unlit, and
// getSelectedGenre() returns it all the same.
void AIPromptTab::selectGenre (const juce::String& genre)
{
    selectedGenre = genre;
    updateGenreButtonStates();
}

// Rebuilds the look of every chip from selectedGenre, matched by exact button text, so at most one
// of the differently named chips is lit.
void AIPromptTab::updateGenreButtonStates()
{
    for (auto& button : genreButtons)
    {
        const bool on = button->getButtonText() == selectedGenre;
        button->setToggleState (on, juce::dontSendNotification);
        // Both branches set both background colours, since a chip keeps what it was given in its
        // previous state.
        if (on)
        {
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3d3d3d));
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x4cff8c00));
            button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        }
        else
        {
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2a2a2a));
            button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe0e0e0));
        }
    }
}

//==============================================================================
// The editor's aids.

void AIPromptTab::quickIdeaClicked (const juce::String& prompt)
{
    promptEditor.setText (AIPromptAids::withIdea (promptEditor.getText(), prompt), true);
    // Puts the caret behind the added idea, so typing continues there.
    promptEditor.setCaretPosition (promptEditor.getTotalNumChars());
}

// Item ids start at 1 because a popup menu reports 0 when it is closed without a choice.
// historyChosen() takes the 1 off again.
juce::PopupMenu AIPromptTab::makeHistoryMenu (const juce::StringArray& prompts)
{
    juce::PopupMenu menu;
    for (int i = 0; i < prompts.size(); ++i)
        menu.addItem (i + 1, AIPromptAids::menuText (prompts[i]));
    return menu;
}

void AIPromptTab::onAI2HistoryClicked()
{
    logger().logDebug ("LeftPanel::onAI2HistoryClicked - Showing history popup");
    const auto prompts = AIPromptAids::readRecentPrompts (settings());
    if (prompts.isEmpty())
    {
        alert ("No History", "No recent prompts. Generate something first!", juce::MessageBoxIconType::InfoIcon);
        return;
    }

    // The menu answers later, when the page may already be deleted; the safe pointer is null then
    // and the choice is dropped. The lambda keeps its own copy of the list, so the id still fits
    // the entries shown even if another request has been remembered meanwhile.
    juce::Component::SafePointer<AIPromptTab> safe (this);
    makeHistoryMenu (prompts).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&historyButton),
                                             [safe, prompts] (int result)
                                             {
                                                 if (safe != nullptr)
                                                     safe->historyChosen (result, prompts);
                                             });
}

// A result of 3 takes prompts[2], the full request and not the shortened menu text, and replaces
// what the editor holds. A result of 0, a dismissed menu, changes nothing.
void AIPromptTab::historyChosen (int result, const juce::StringArray& prompts)
{
    if (result >= 1 && result <= prompts.size())
        promptEditor.setText (prompts[result - 1], true);
}

juce::String AIPromptTab::generateRandomPrompt()
{
    // A generator of its own for each call, so no random state is shared between callers of this
    // static function.
    juce::Random random;
    random.setSeedRandomly();
    return AIPromptAids::randomPrompt (random);
}

void AIPromptTab::inspireClicked()
{
    const auto prompt = generateRandomPrompt();
    // Replaces the typed request, unlike a quick idea, which is added to it.
    promptEditor.setText (prompt, true);
    promptEditor.setCaretPosition (promptEditor.getTotalNumChars());
    logger().logDebug ("LeftPanel: Inspire Me prompt: " + prompt);
}

void AIPromptTab::clearClicked()
{
    promptEditor.clear(); // also forgets the undo history, so the removal cannot be undone
    promptEditor.repaint();
}

// Names the page's controls and settings paths in plain text, so it has to be kept in step when a
// control is renamed.
juce::String AIPromptTab::helpText()
{
    return juce::StringArray { "AI/LLM Generation Help",
                               "",
                               "CONFIGURATION:",
                               "- Set up LLM providers in Settings > Configure",
                               "- The default provider of Settings > AI is used (when it is enabled)",
                               "",
                               "CREATING VARIATIONS:",
                               "1. Record or load MIDI input",
                               "2. Enter a prompt describing what you want",
                               "3. Use Quick Ideas buttons to add common transformations",
                               "4. Click 'Inspire Me' (wand icon) for random creative prompts",
                               "",
                               "GENRE & CREATIVITY:",
                               "- Select a genre to influence the output style",
                               "- Adjust 'How different?' slider for variation intensity",
                               "",
                               "NOTE: AI results are non-deterministic. The same prompt",
                               "may produce different outputs each time. Results depend on",
                               "your source notes, prompt text, and the LLM model used." }
        .joinIntoString ("\n");
}

void AIPromptTab::showHelp()
{
    helpOverlay.showFor (*this, &helpButton, helpText());
}

void AIPromptTab::alert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    // With a handler set the framework's box is not shown, so the owner can present or record the
    // alert its own way.
    if (showAlert)
    {
        showAlert (title, message, icon);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK", this);
}

//==============================================================================
void AIPromptTab::paint (juce::Graphics&) {}

// Works from top to bottom inside a margin of 12 pixels. The rows down to the slider use up 262
// pixels with their gaps and the bottom row is 50 high, so a page needs 262 + 50 + 24 = 336 pixels
// to show everything.
void AIPromptTab::resized()
{
    const int E0 = juce::jmax (getWidth() - 24, 0);
    int rest = juce::jmax (getHeight() - 24, 0);
    // Hands out height until none is left: with 10 pixels remaining, a row that wants 36 gets 10
    // and the following ones get 0. Each result must also be added to y, or the next row would
    // overlap.
    const auto take = [&rest] (int wanted)
    {
        const int h = juce::jmin (rest, wanted);
        rest -= h;
        return h;
    };

    // Top row: input line, experimental note, "?".
    int y = 12;
    const int t = take (36);
    {
        // Filled from the right, and the input line gets what is left. A page 400 wide has 376 to
        // share: 24 for help, 4 gap, 180 for the note, 8 gap, 160 for the input line. On a narrow
        // page the input line is the first to shrink.
        int remaining = E0;
        const int helpWidth = juce::jmin (remaining, 24);
        helpButton.setBounds (12 + E0 - helpWidth, y, helpWidth, t);
        remaining -= helpWidth;
        const int gap1 = juce::jmin (remaining, 4);
        remaining -= gap1;
        const int noteWidth = juce::jmin (remaining, 180);
        experimentalLabel.setBounds (12 + remaining - noteWidth, y, noteWidth, t);
        remaining -= noteWidth;
        const int gap2 = juce::jmin (remaining, 8);
        remaining -= gap2;
        inputInfoLabel.setBounds (12, y, remaining, t);
    }
    y += t;

    // The request editor with its column of icon buttons.
    y += take (8);
    const int q = take (60);
    {
        const int column = juce::jmin (E0, 22);
        const int columnX = 12 + E0 - column;
        int remaining = q;
        int by = y;
        // Stacks one button below the last. Three of 18 pixels with two gaps of 2 make 58, which
        // fits the editor's 60.
        const auto iconRow = [&] (juce::Component& button, bool gapBefore)
        {
            if (gapBefore)
            {
                const int gap = juce::jmin (remaining, 2);
                by += gap;
                remaining -= gap;
            }
            const int h = juce::jmin (remaining, 18);
            button.setBounds (columnX, by, column, h);
            by += h;
            remaining -= h;
        };
        iconRow (clearButton, false);
        iconRow (historyButton, true);
        iconRow (inspireButton, true);
        promptEditor.setBounds (12, y, E0 - column - juce::jmin (E0 - column, 4), q);
    }
    y += q;

    // Quick ideas and genres.
    const auto captionAndRow = [&] (juce::Label& caption, auto& buttons)
    {
        // Caption and row take 8 + 16 + 2 + 26 = 52 pixels together, so the genres sit 52 below
        // the quick ideas when there is height enough.
        y += take (8);
        const int captionHeight = take (16);
        caption.setBounds (12, y, E0, captionHeight);
        y += captionHeight;
        y += take (2);
        const int rowHeight = take (26);
        layOutRow (buttons, 12, y, E0, rowHeight);
        y += rowHeight;
    };
    captionAndRow (quickIdeasTitle, quickIdeaButtons);
    captionAndRow (genreTitle, genreButtons);

    // Boldness.
    y += take (8);
    const int boldnessCaption = take (16);
    boldnessTitle.setBounds (12, y, E0, boldnessCaption);
    y += boldnessCaption;
    y += take (2);
    const int sliderHeight = take (20);
    boldnessSlider.setBounds (12, y, E0, sliderHeight);
    y += sliderHeight;

    // Bottom row: count, Generate and the test buttons.
    y += take (8);
    // From here on the heights are fixed and no longer drawn from the remaining height, so a short
    // page cuts this row off at its lower edge.
    const int b = y;
    int E = E0;
    // Read at each layout, so a changed setting takes effect at the next resized().
    const bool testControls = settings().getShowTestControls (false);
    showPromptButton.setVisible (testControls);
    passthroughButton.setVisible (testControls);
    // The test buttons are taken off the right end first: of 376 pixels, 70 + 4 + 70 + 8 leave 224
    // for the count and Generate.
    if (testControls)
    {
        const int bypassWidth = juce::jmin (E, 70);
        passthroughButton.setBounds (12 + E - bypassWidth, b + 7, bypassWidth, 36);
        E -= bypassWidth;
        E -= juce::jmin (E, 4);
        const int promptWidth = juce::jmin (E, 70);
        showPromptButton.setBounds (12 + E - promptWidth, b + 7, promptWidth, 36);
        E -= promptWidth;
        E -= juce::jmin (E, 8);
    }
    const int c = juce::jmin (E, 76);
    const int g = juce::jmin (E - c, 8);
    variationSelector.setBounds (12, b, c, 50);
    // Generate takes the rest: 224 - 76 - 8 = 140 with the test buttons, 376 - 76 - 8 = 292
    // without. The offset of 7 centres the 36-pixel buttons on the 50-pixel selector.
    generateButton.setBounds (12 + c + g, b + 7, E - c - g, 36);

    // The overlay covers the whole page without the margin, and follows its size only while it is
    // a child of the page.
    if (helpOverlay.getParentComponent() == this)
        helpOverlay.setBounds (getLocalBounds());
}
