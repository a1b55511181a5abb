#include "ui/quick/QuickshotPanel.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/GenerateButtonText.h"
#include "ui/views/PianoRoll.h"

namespace
{
constexpr juce::uint32 tabBackground = 0xff242424;
constexpr juce::uint32 inputTextColour = 0xffe0e0e0;
constexpr juce::uint32 paramTextColour = 0xffe8e8e8;
constexpr juce::uint32 captionColour = 0xff5a5a5a;
constexpr int labelWidth = 70;

const char* const autoDetected = "auto-detected";

void setupParamLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (paramTextColour));
    label.setFont (juce::Font (13.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::StringArray bassStyleOptions (int bassTypeIndex)
{
    if (bassTypeIndex == 0)
        return { "Root", "Walking", "Rolling" };
    return { "Patterns", "Acid", "Tamrix" };
}

juce::StringArray bassStyleTooltips (int bassTypeIndex)
{
    if (bassTypeIndex == 0)
        return { "Steady root notes on each chord", "Stepwise walking bass movement", "Alternating note pattern (8th or 16th)" };
    return { "Pattern-based melodic bass line", "Acid-style bass with slides and accents", "Sub-octave techno style" };
}

void setChipTooltips (ChipSelector& chips, const juce::StringArray& tooltips)
{
    for (size_t i = 0; i < chips.chips.size(); ++i)
        chips.chips[i]->setTooltip (tooltips[(int) i]);
}

struct ActionLabel
{
    const char* text;
    const char* tooltip;
};

const ActionLabel chordsActions[] {
    { "Change\nChords", "Create variations of your chord progression" },
    { "Generate\nMelody", "Generate a melody line that fits your chords" },
    { "Generate\nBassline", "Generate a bassline from your chord progression" },
};

const ActionLabel melodyActions[] {
    { "Change\nMelody", "Change your melody using different algorithms" },
    { "Generate\nChords", "Generate chord progressions that harmonize with your melody" },
    { "Generate\nBassline", "Generate a bassline derived from your melody" },
};

/** The rows each input type and action shows (the bass sliders follow the bass style). */
juce::StringArray visibleRowsFor (int inputType, int action)
{
    if (action == QuickshotRequest::bassAction)
        return { "bassType", "bassSubStyle" };
    if (inputType == QuickshotRequest::chordsInput)
        return action == QuickshotRequest::changeAction ? juce::StringArray { "variationType", "amount" }
                                                        : juce::StringArray { "melodySource", "phrasing", "melodyDensity", "noteLength" };
    return action == QuickshotRequest::changeAction ? juce::StringArray { "melodyAlgorithm", "variationAmount", "tonality" }
                                                    : juce::StringArray { "complexity", "rhythm" };
}
} // namespace

QuickshotPanel::QuickshotPanel (OrvantisAudioProcessor& p)
    : processor (p),
      randomSource (QuickshotRequest::systemRandom()),
      dispatcher (std::make_unique<GenerateRequestDispatcher> (GenerateRequestDispatcher::senderFor (p), 1))
{
    chipRows.reserve (10);
    sliderRows.reserve (5);

    buildInputRow();
    buildActionButtons();
    updateActionLabels();
    buildParameterRows();
    buildCountRow();

    generateButton.setTooltip ("Run the selected algorithm on your recorded MIDI input");
    generateButton.onClick = [this] { onGenerateClicked(); };
    addAndMakeVisible (generateButton);

    restoreChoices();
    choiceStore.startSaving();
}

QuickshotPanel::~QuickshotPanel()
{
    choiceStore.flush();
}

//==============================================================================
// Building the controls.

void QuickshotPanel::buildInputRow()
{
    inputLabel.setText ("Input type:", juce::dontSendNotification);
    inputLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    inputLabel.setColour (juce::Label::textColourId, juce::Colour (inputTextColour));
    inputLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (inputLabel);

    inputChips = std::make_unique<ChipSelector> (juce::StringArray { "Chords", "Melody" }, 0, 80);
    inputChips->setFontSize (14.0f);
    setChipTooltips (*inputChips, { "Input contains chords (3+ simultaneous notes)", "Input contains a single-note melody line" });
    inputChips->onChange = [this] (int index, const juce::String&)
    {
        manualInputType = true;
        inputType = index;
        updateActionLabels();
        selectAction (0);
        choiceStore.store ("inputType", index);
    };
    addAndMakeVisible (*inputChips);

    autoDetectLabel.setText (autoDetected, juce::dontSendNotification);
    autoDetectLabel.setFont (juce::Font (10.0f, juce::Font::plain));
    autoDetectLabel.setColour (juce::Label::textColourId, juce::Colour (captionColour));
    autoDetectLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (autoDetectLabel);
}

void QuickshotPanel::buildActionButtons()
{
    for (size_t i = 0; i < actionButtons.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setClickingTogglesState (true);
        button->onClick = [this, i] { selectAction ((int) i); };
        addAndMakeVisible (*button);
        actionButtons[i] = std::move (button);
    }
    actionButtons[0]->setToggleState (true, juce::dontSendNotification);
}

void QuickshotPanel::buildParameterRows()
{
    addSliderRow ("amount", "Variation:", "How much variation is applied (0 = subtle, 100 = wild)",
                  "How much variation is applied (0 = subtle, 100 = wild)", 50);
    addChipRow ("variationType", "Var. Type:", "Method used to create chord variations", { "Shuffle", "Vary" },
                { "Shuffle chord segments to create variations", "Create melodic/harmonic variations of chords" }, 55, 0);
    addChipRow ("melodySource", "Method:", "Method for generating the melody", { "Patterns", "Random" },
                { "Use melodic patterns", "Generate melody using random note selection within scale" }, 65, 0);
    addChipRow ("phrasing", "Phrasing:", "Controls note gating and breath pauses between phrase groups",
                { "None/Legato", "Tight", "Natural", "Loose" },
                { "Full legato, no gating", "Tight phrasing (88% gate, 5-note phrases)", "Natural phrasing (75% gate, 4-note phrases)",
                  "Loose phrasing (60% gate, 3-note phrases)" },
                70, 0);
    addSliderRow ("melodyDensity", "Density:", "How many notes are generated",
                  "Controls note frequency (0 = sparse, few notes | 100 = dense, many notes)", 50);
    auto& bassType = addChipRow ("bassType", "Type:", "Bass generation method", { "Root notes", "Melodic" },
                                 { "Root-note based bass patterns", "Pattern-based and acid-style melodic bass lines" }, 68, 0);
    bassType.chips->onChange = [this] (int index, const juce::String&)
    {
        choiceStore.store ("bassType", index);
        updateBassSubChips();
        resized();
    };
    addChipRow ("bassSubStyle", "Style:", "Specific bass pattern style", bassStyleOptions (0), bassStyleTooltips (0), 55, 0);
    installBassStyleHandler();
    addSliderRow ("bassDensity", "Density:", "Controls note density", "0 = sparse | 100 = dense", 50);
    addSliderRow ("noteLength", "Note Length:", "Note duration (0 = staccato | 100 = legato)", "0 = staccato | 100 = legato", 60);
    addSliderRow ("variationAmount", "Variation:", "How different the variation is from the original",
                  "How much the melody changes (0 = subtle, 100 = wild)", 50);
    addChipRow ("tonality", "Tonality:", "Scale constraint for generated notes", { "Free", "In Key", "Stick to notes" },
                { "No scale restriction, any note is allowed", "Snap generated notes to the detected key",
                  "Only use notes already present in your melody" },
                80, 1);
    addChipRow ("melodyAlgorithm", "Algorithm:", {}, { "Variation Markov", "Variation Y" },
                { "Markov chain-based variation", "Content-aware intelligent variation" }, 100, 0);
    addChipRow ("complexity", "Complexity:", "Number of notes per chord", { "Triad (3)", "7th (4)", "9th (5)" },
                { "Simple 3-note triads (major, minor)", "4-note chords with added 7th", "5-note extended chords (9th)" }, 55, 0);
    addChipRow ("rhythm", "Rhythm:", "Rhythmic pattern for generated chords", { "Sustained", "Stabs", "Follow" },
                { "Long held chords (whole or half notes)", "Short rhythmic chord hits", "Match the rhythm of your input melody" }, 65, 0);
}

void QuickshotPanel::buildCountRow()
{
    countLabel.setText ("Variations", juce::dontSendNotification);
    countLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    countLabel.setColour (juce::Label::textColourId, juce::Colour (inputTextColour));
    countLabel.setJustificationType (juce::Justification::centredLeft);
    countLabel.setTooltip ("Number of variations to generate at once");
    addAndMakeVisible (countLabel);

    juce::StringArray counts;
    for (int n = 1; n <= 8; ++n)
        counts.add (juce::String (n));

    countChips = std::make_unique<ChipSelector> (counts, 0, 24);
    countChips->setChipsPerRow (4);
    for (size_t i = 0; i < countChips->chips.size(); ++i)
    {
        const auto n = (int) i + 1;
        countChips->chips[i]->setTooltip ("Generate " + juce::String (n) + " variation" + (n > 1 ? "s" : ""));
    }
    countChips->onChange = [this] (int index, const juce::String&) { choiceStore.store ("variationCount", index + 1); };
    addAndMakeVisible (*countChips);
}

QuickshotPanel::ChipRow& QuickshotPanel::addChipRow (const juce::String& key, const juce::String& text, const juce::String& tooltip,
                                                     const juce::StringArray& options, const juce::StringArray& chipTooltips, int chipWidth,
                                                     int initialIndex)
{
    ChipRow row { key, std::make_unique<juce::Label>(), std::make_unique<ChipSelector> (options, initialIndex, chipWidth) };
    setupParamLabel (*row.label, text);
    row.label->setTooltip (tooltip);
    setChipTooltips (*row.chips, chipTooltips);
    row.chips->onChange = [this, key] (int index, const juce::String&) { choiceStore.store (key, index); };
    addAndMakeVisible (*row.label);
    addAndMakeVisible (*row.chips);
    chipRows.push_back (std::move (row));
    return chipRows.back();
}

QuickshotPanel::SliderRow& QuickshotPanel::addSliderRow (const juce::String& key, const juce::String& text,
                                                         const juce::String& labelTooltip, const juce::String& sliderTooltip,
                                                         int initialValue)
{
    SliderRow row { key, std::make_unique<juce::Label>(),
                    std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight) };
    setupParamLabel (*row.label, text);
    row.label->setTooltip (labelTooltip);
    auto& slider = *row.slider;
    slider.setRange (0.0, 100.0, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 35, 20);
    slider.setValue (initialValue, juce::dontSendNotification);
    slider.setTooltip (sliderTooltip);
    slider.onValueChange = [this, key, &slider] { choiceStore.store (key, (int) slider.getValue()); };
    addAndMakeVisible (*row.label);
    addAndMakeVisible (slider);
    sliderRows.push_back (std::move (row));
    return sliderRows.back();
}

void QuickshotPanel::installBassStyleHandler()
{
    if (auto* row = findChipRow ("bassSubStyle"))
        row->chips->onChange = [this] (int index, const juce::String&)
        {
            choiceStore.store ("bassSubStyle", index);
            updateBassSliderVisibility();
            resized();
        };
}

//==============================================================================
// Restoring the choices.

void QuickshotPanel::restoreChip (const juce::String& key, int maxIndex)
{
    if (const auto index = choiceStore.readInRange (key, 0, maxIndex))
        if (auto* row = findChipRow (key))
            row->chips->setSelectedIndex (*index);
}

void QuickshotPanel::restoreSlider (const juce::String& key, int fallback)
{
    if (auto* row = findSliderRow (key))
        row->slider->setValue (choiceStore.readClamped (key, fallback, 0, 100), juce::dontSendNotification);
}

void QuickshotPanel::restoreChoices()
{
    const auto restoredAction = choiceStore.readClamped ("lastAction", 0, 0, 2);
    if (const auto type = choiceStore.readInRange ("inputType", 0, 1))
        showInputType (*type);
    if (const auto count = choiceStore.readInRange ("variationCount", 1, 8))
        countChips->setSelectedIndex (*count - 1);

    restoreChip ("melodyAlgorithm", 1);
    restoreChip ("variationType", 1);
    restoreChip ("melodySource", 1);
    restoreChip ("phrasing", 3);
    restoreChip ("bassType", 1);
    restoreChip ("tonality", 2);
    restoreChip ("complexity", 2);
    restoreChip ("rhythm", 2);
    updateBassSubChips();
    restoreChip ("bassSubStyle", 2);

    restoreSlider ("amount", 50);
    restoreSlider ("variationAmount", 50);
    restoreSlider ("melodyDensity", 50);
    restoreSlider ("noteLength", 60);
    restoreSlider ("bassDensity", 50);

    updateActionLabels();
    selectAction (restoredAction);
}

//==============================================================================
// Rows, actions and the input type.

QuickshotPanel::ChipRow* QuickshotPanel::findChipRow (const juce::String& key) const
{
    for (auto& row : chipRows)
        if (row.key == key)
            return const_cast<ChipRow*> (&row);
    return nullptr;
}

QuickshotPanel::SliderRow* QuickshotPanel::findSliderRow (const juce::String& key) const
{
    for (auto& row : sliderRows)
        if (row.key == key)
            return const_cast<SliderRow*> (&row);
    return nullptr;
}

ChipSelector* QuickshotPanel::getChipRow (const juce::String& key) const
{
    auto* row = findChipRow (key);
    return row != nullptr ? row->chips.get() : nullptr;
}

juce::Slider* QuickshotPanel::getSlider (const juce::String& key) const
{
    auto* row = findSliderRow (key);
    return row != nullptr ? row->slider.get() : nullptr;
}

juce::Label* QuickshotPanel::getRowLabel (const juce::String& key) const
{
    if (auto* row = findChipRow (key))
        return row->label.get();
    if (auto* row = findSliderRow (key))
        return row->label.get();
    return nullptr;
}

void QuickshotPanel::setRowVisible (const juce::String& key, bool visible)
{
    if (auto* row = findChipRow (key))
    {
        row->label->setVisible (visible);
        row->chips->setVisible (visible);
    }
    else if (auto* slider = findSliderRow (key))
    {
        slider->label->setVisible (visible);
        slider->slider->setVisible (visible);
    }
}

bool QuickshotPanel::isRowVisible (const juce::String& key) const
{
    if (auto* row = findChipRow (key))
        return row->chips->isVisible();
    if (auto* row = findSliderRow (key))
        return row->slider->isVisible();
    return false;
}

juce::String QuickshotPanel::chipText (const juce::String& key, const juce::String& fallback) const
{
    auto* chips = getChipRow (key);
    const auto text = chips != nullptr ? chips->getSelectedText() : juce::String();
    return text.isNotEmpty() ? text : fallback;
}

int QuickshotPanel::sliderValue (const juce::String& key, int fallback) const
{
    auto* slider = getSlider (key);
    return slider != nullptr ? (int) slider->getValue() : fallback;
}

void QuickshotPanel::selectAction (int index)
{
    action = juce::jlimit (0, 2, index);
    for (size_t i = 0; i < actionButtons.size(); ++i)
        actionButtons[i]->setToggleState ((int) i == action, juce::dontSendNotification);

    updateParamsForAction();
    choiceStore.store ("lastAction", action);
}

void QuickshotPanel::updateActionLabels()
{
    const auto* labels = inputType == QuickshotRequest::melodyInput ? melodyActions : chordsActions;
    for (size_t i = 0; i < actionButtons.size(); ++i)
    {
        actionButtons[i]->setButtonText (juce::String::fromUTF8 (labels[i].text));
        actionButtons[i]->setTooltip (labels[i].tooltip);
    }
}

void QuickshotPanel::updateParamsForAction()
{
    const auto visible = visibleRowsFor (inputType, action);
    for (auto& row : chipRows)
        setRowVisible (row.key, visible.contains (row.key));
    for (auto& row : sliderRows)
        setRowVisible (row.key, visible.contains (row.key));

    if (action == QuickshotRequest::bassAction)
        updateBassSliderVisibility();

    resized();
}

void QuickshotPanel::updateBassSubChips()
{
    auto* row = findChipRow ("bassSubStyle");
    auto* type = getChipRow ("bassType");
    if (row == nullptr || type == nullptr)
        return;

    removeChildComponent (row->chips.get());
    const auto typeIndex = type->getSelectedIndex();
    row->chips = std::make_unique<ChipSelector> (bassStyleOptions (typeIndex), 0, 55);
    setChipTooltips (*row->chips, bassStyleTooltips (typeIndex));
    installBassStyleHandler();
    // A row rebuilt while another action is shown stays out of sight until that action is left.
    addChildComponent (*row->chips);
    row->chips->setVisible (action == QuickshotRequest::bassAction);
    updateBassSliderVisibility();
}

void QuickshotPanel::updateBassSliderVisibility()
{
    const auto style = chipText ("bassSubStyle", "Root");
    const bool bass = action == QuickshotRequest::bassAction;
    const bool melodic = style == "Patterns" || style == "Acid" || style == "Tamrix";
    setRowVisible ("bassDensity", bass && melodic);

    // Outside the bassline the note length belongs to the melody the chords input generates.
    const bool melodyNoteLength = inputType == QuickshotRequest::chordsInput && action == QuickshotRequest::generateAction;
    setRowVisible ("noteLength", bass ? style == "Patterns" : melodyNoteLength);
}

int QuickshotPanel::detectedInputType() const
{
    const bool hasChords = pianoRoll != nullptr && ! pianoRoll->getModel().getChordSegments().empty();
    return hasChords ? QuickshotRequest::chordsInput : QuickshotRequest::melodyInput;
}

void QuickshotPanel::showInputType (int type)
{
    inputType = type;
    // The chip follows without its handler, which would take the type as the user's choice.
    auto handler = std::move (inputChips->onChange);
    inputChips->onChange = nullptr;
    inputChips->setSelectedIndex (type);
    inputChips->onChange = std::move (handler);
}

void QuickshotPanel::updateAutoDetection()
{
    if (manualInputType || pianoRoll == nullptr)
        return;

    showInputType (detectedInputType());
    updateActionLabels();
    updateParamsForAction();
    autoDetectLabel.setText (autoDetected, juce::dontSendNotification);
}

QuickshotRequest::Choices QuickshotPanel::readChoices() const
{
    QuickshotRequest::Choices choices;
    choices.inputType = inputType;
    choices.action = action;
    const auto count = countChips != nullptr ? countChips->getSelectedText().getIntValue() : 1;
    choices.variationCount = count > 0 ? count : 1;

    choices.variationType = chipText ("variationType", choices.variationType);
    choices.melodySource = chipText ("melodySource", choices.melodySource);
    choices.phrasing = chipText ("phrasing", choices.phrasing);
    choices.tonality = chipText ("tonality", choices.tonality);
    choices.complexity = chipText ("complexity", choices.complexity);
    choices.rhythm = chipText ("rhythm", choices.rhythm);
    choices.bassStyle = chipText ("bassSubStyle", choices.bassStyle);
    if (auto* chips = getChipRow ("melodyAlgorithm"))
        choices.melodyAlgorithmIndex = chips->getSelectedIndex();
    if (auto* chips = getChipRow ("bassType"))
        choices.bassTypeIndex = chips->getSelectedIndex();

    choices.chordVariationAmount = sliderValue ("amount", choices.chordVariationAmount);
    choices.melodyDensity = sliderValue ("melodyDensity", choices.melodyDensity);
    choices.noteLength = sliderValue ("noteLength", choices.noteLength);
    choices.melodyVariationAmount = sliderValue ("variationAmount", choices.melodyVariationAmount);
    choices.bassDensity = sliderValue ("bassDensity", choices.bassDensity);
    return choices;
}

//==============================================================================
// Generate.

void QuickshotPanel::setAlertPresenter (AlertPresenter presenter)
{
    alertPresenter = std::move (presenter);
}

void QuickshotPanel::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    dispatcher = std::make_unique<GenerateRequestDispatcher> (std::move (sender), 1);
}

void QuickshotPanel::setRandomSource (QuickshotRequest::RandomSource source)
{
    randomSource = source ? std::move (source) : QuickshotRequest::systemRandom();
}

void QuickshotPanel::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        alertPresenter (title, message);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

void QuickshotPanel::onGenerateClicked()
{
    if (dispatcher->isBusy())
        return;

    if (pianoRoll == nullptr || processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto input = AlgorithmInput::fromPianoRoll (pianoRoll);

    if (! manualInputType)
    {
        const auto detected = detectedInputType();
        if (detected != inputType)
        {
            showInputType (detected);
            updateActionLabels();
            updateParamsForAction();
        }
        autoDetectLabel.setText (autoDetected, juce::dontSendNotification);
    }

    const QuickshotRequest::Loop loop {
        input.loopStart, input.loopEnd, AlgorithmInput::chordTempoFor (input.tempo, processor.getRecordingTempo(), processor.getHostTempo())
    };
    auto request = QuickshotRequest::build (readChoices(), input.chords, loop, randomSource);
    if (! request)
    {
        alert (AlgorithmInput::emptyLoopTitle, AlgorithmInput::emptyLoopMessage);
        return;
    }

    generateButton.setEnabled (false);
    generateButton.setText (GenerateButtonText::running());

    OVLogger::getInstance()->logInfo ("QuickshotPanel: Generating with " + request->algorithmIds.joinIntoString (", ")
                                      + ", variations=" + request->params.getProperty ("variationCount", 1).toString());

    std::vector<GenerateRequestPlan::Request> requests;
    requests.push_back (std::move (*request));
    // The dispatcher goes with this panel, and drops a completion that arrives after it.
    dispatcher->dispatch (
        input.loopMidi, std::move (requests), [this] (juce::Array<Generation> results) { onResults (std::move (results)); },
        [this] (const GenerateRequestDispatcher::ClickSummary& summary) { finishClick (summary); });
}

void QuickshotPanel::onResults (juce::Array<Generation> results)
{
    OVLogger::getInstance()->logInfo ("QuickshotPanel: Received " + juce::String (results.size()) + " variations");
    // The results keep the names and routing the runner gave them.
    processor.addAndArmGenerations (results);
}

void QuickshotPanel::finishClick (const GenerateRequestDispatcher::ClickSummary& summary)
{
    generateButton.setEnabled (true);
    generateButton.setText (GenerateButtonText::idle (1));

    if (summary.numGenerations == 0)
        alert ("Generation Failed", "No variations were generated. Check the log for details.");
}

//==============================================================================
// Painting and layout.

void QuickshotPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (tabBackground));
}

void QuickshotPanel::layOutChoiceRow (juce::Rectangle<int> row, std::initializer_list<const char*> keys)
{
    for (const auto* key : keys)
    {
        auto area = row;
        auto* label = getRowLabel (key);
        juce::Component* control = getChipRow (key);
        if (control == nullptr)
            control = getSlider (key);
        if (label == nullptr || control == nullptr)
            continue;

        label->setBounds (area.removeFromLeft (labelWidth));
        control->setBounds (area);
    }
}

void QuickshotPanel::layOutBand (juce::Rectangle<int> band)
{
    if (auto* label = getRowLabel ("tonality"))
    {
        auto row = band.withHeight (std::min (28, band.getHeight()));
        label->setBounds (row.removeFromLeft (labelWidth));
        getChipRow ("tonality")->setBounds (row);
    }

    auto placeSlider = [this] (const char* key, juce::Rectangle<int> area)
    {
        getRowLabel (key)->setBounds (area.removeFromTop (16));
        getSlider (key)->setBounds (area.removeFromTop (24));
    };

    const bool densityShown = isRowVisible ("melodyDensity") || isRowVisible ("bassDensity");
    if (isRowVisible ("noteLength") && densityShown)
    {
        auto columns = band;
        const auto left = columns.removeFromLeft ((band.getWidth() - 8) / 2);
        columns.removeFromLeft (8);
        placeSlider ("amount", band);
        placeSlider ("melodyDensity", left);
        placeSlider ("bassDensity", left);
        placeSlider ("noteLength", columns);
        return;
    }

    for (const auto* key : { "amount", "melodyDensity", "bassDensity", "noteLength" })
        placeSlider (key, band);
}

void QuickshotPanel::resized()
{
    auto content = getLocalBounds().reduced (16, 8);
    const auto width = content.getWidth();

    auto inputRow = content.removeFromTop (36);
    auto group = inputRow.withX (content.getX() + (width - 314) / 2).withWidth (314);
    inputLabel.setBounds (group.removeFromLeft (72));
    group.removeFromLeft (4);
    inputChips->setBounds (group.removeFromLeft (164));
    group.removeFromLeft (4);
    autoDetectLabel.setBounds (group.removeFromLeft (70));

    content.removeFromTop (8);
    auto buttons = content.removeFromTop (44);
    const auto buttonWidth = (width - 8) / 3;
    for (auto& button : actionButtons)
    {
        button->setBounds (buttons.removeFromLeft (buttonWidth));
        buttons.removeFromLeft (4);
    }

    content.removeFromTop (8);
    layOutChoiceRow (content.removeFromTop (28), { "variationType", "melodySource", "bassType", "melodyAlgorithm", "complexity" });
    content.removeFromTop (4);
    layOutChoiceRow (content.removeFromTop (28), { "phrasing", "bassSubStyle", "variationAmount", "rhythm" });
    layOutBand (content.removeFromTop (44));

    content.removeFromTop (8);
    auto bottom = content;
    auto countColumn = bottom.removeFromLeft (102);
    countLabel.setBounds (countColumn.removeFromTop (14));
    const auto chipsBox = countColumn.removeFromTop (50);
    countChips->setBounds (chipsBox);
    bottom.removeFromLeft (12);
    generateButton.setBounds (
        bottom.withTop (chipsBox.getY() + 5).withHeight (std::min (40, std::max (0, bottom.getBottom() - chipsBox.getY() - 5))));
}
