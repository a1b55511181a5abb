/*
 * Builds the tab's controls once, ties each to a settings key and then puts the saved choices
 * back. The parameter rows live in two lists, one of chips and one of sliders, and are looked up
 * by the same key that their value is stored under. A user's change runs the control's handler,
 * which stores the value and, for the input type and the two bass rows, also updates what depends
 * on it. The constructor relies on its order: buttons before their labels, rows before the
 * restore, and the restore before saving is switched on.
 */
#include "ui/quick/QuickshotPanel.h"

#include "core/processor/PluginProcessor.h"

namespace
{
// These are 0xAARRGGBB values, all fully opaque. The input colour also serves the count label.
constexpr juce::uint32 inputTextColour = 0xffe0e0e0;
constexpr juce::uint32 paramTextColour = 0xffe8e8e8;
constexpr juce::uint32 captionColour = 0xff5a5a5a;

void setupParamLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (paramTextColour));
    label.setFont (juce::Font (13.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
}

// Gives the style names for one bass type; every index but 0 gets the second set. The order
// matters because only the index is stored: 1 means Walking for type 0 and Acid for the other.
// Both sets hold three names, which is why restoreChoices can accept 0..2 for either.
juce::StringArray bassStyleOptions (int bassTypeIndex)
{
    if (bassTypeIndex == 0)
        return { "Root", "Walking", "Rolling" };
    return { "Patterns", "Acid", "Tamrix" };
}

// Must stay in the same order as bassStyleOptions, since tooltips are matched to chips by
// position.
juce::StringArray bassStyleTooltips (int bassTypeIndex)
{
    if (bassTypeIndex == 0)
        return { "Steady root notes on each chord", "Stepwise walking bass movement", "Alternating note pattern (8th or 16th)" };
    return { "Pattern-based melodic bass line", "Acid-style bass with slides and accents", "Sub-octave techno style" };
}

// Pairs by position. A list shorter than the chips is harmless, as StringArray returns an empty
// string for an index past its end.
void setChipTooltips (ChipSelector& chips, const juce::StringArray& tooltips)
{
    for (size_t i = 0; i < chips.chips.size(); ++i)
        chips.chips[i]->setTooltip (tooltips[(int) i]);
}
} // namespace

QuickshotPanel::QuickshotPanel (OrvantisAudioProcessor& p)
    : processor (p),
      randomSource (QuickshotRequest::systemRandom()),
      dispatcher (std::make_unique<GenerateRequestDispatcher> (GenerateRequestDispatcher::senderFor (p), 1))
{
    // addChipRow and addSliderRow return references into these vectors. Reserving room for every
    // row keeps such a reference valid while later rows are added; raise the numbers when adding
    // rows beyond them.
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

    // Restoring can pass through store, as selectAction does. With saving still off, that changes
    // the settings in memory at most and schedules no write.
    restoreChoices();
    choiceStore.startSaving();
}

QuickshotPanel::~QuickshotPanel()
{
    // Saves a waiting change while every member still exists. The store's own destructor then
    // finds no running timer and does nothing.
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
        // The type is set before the calls below so that they work from the new one. A change of
        // input type also returns to the first action.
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
        // The click flips the button's state before onClick runs, and the buttons share no radio
        // group, so none of them switches another off by itself.
        button->setClickingTogglesState (true);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        button->onClick = [this, i] { selectAction ((int) i); };
        addAndMakeVisible (*button);
        actionButtons[i] = std::move (button);
    }
    // Silent, because a notification would count as a click and run selectAction before the
    // parameter rows exist.
    actionButtons[0]->setToggleState (true, juce::dontSendNotification);
}

// The initial values given here are what a first run shows. For sliders they are repeated as
// fallbacks in restoreChoices, and for chips the highest index is repeated there, so a changed
// default or option list needs both places updated.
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
    // Replaces the handler that addChipRow installed, so it has to store the index itself. The
    // style row offers different names for each type and is rebuilt before the new layout. Only
    // that row's selector is destroyed, not the one whose callback is running.
    bassType.chips->onChange = [this] (int index, const juce::String&)
    {
        choiceStore.store ("bassType", index);
        updateBassSubChips();
        resized();
    };
    // Starts with the names for type 0, matching the type row's initial index; updateBassSubChips
    // swaps them later.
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
    // Stores the count itself, not the chip's index: the chip "4" has index 3 and is stored as 4.
    // restoreChoices subtracts the 1 again.
    countChips->onChange = [this] (int index, const juce::String&) { choiceStore.store ("variationCount", index + 1); };
    addAndMakeVisible (*countChips);
}

// Creates a labelled chip row whose handler stores the chosen index under `key`. The handler keeps
// its own copy of the key, as the parameter is only a reference. Label and chips live on the heap,
// so moving the row into the vector doesn't disturb their place as child components.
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
    // Steps of 1 make the value whole, so the cast to int in the handler below loses nothing.
    slider.setRange (0.0, 100.0, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 35, 20);
    slider.setValue (initialValue, juce::dontSendNotification);
    slider.setTooltip (sliderTooltip);
    // Capturing the slider by reference works because it refers to the heap object, which stays
    // put when the row is moved into the vector. The handler is installed after the initial value
    // is set.
    slider.onValueChange = [this, key, &slider] { choiceStore.store (key, (int) slider.getValue()); };
    addAndMakeVisible (*row.label);
    addAndMakeVisible (slider);
    sliderRows.push_back (std::move (row));
    return sliderRows.back();
}

// Needed once after the row is first built and again after each rebuild, because the handler
// belongs to the selector and goes with it. The chosen style affects which bass sliders are shown,
// hence the new layout.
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

// Replaces the style row's selector with one holding the names for the current bass type, starting
// at the first. The label and the row's place in the list stay. The caller lays out again where
// needed, since the new selector has no bounds yet.
void QuickshotPanel::updateBassSubChips()
{
    auto* row = findChipRow ("bassSubStyle");
    auto* type = getChipRow ("bassType");
    if (row == nullptr || type == nullptr)
        return;

    // Taken out of the panel before the assignment below destroys it.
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

//==============================================================================
// Restoring the choices.

void QuickshotPanel::restoreChip (const juce::String& key, int maxIndex)
{
    // A missing or out-of-range index leaves the selection the row was built with.
    if (const auto index = choiceStore.readInRange (key, 0, maxIndex))
        if (auto* row = findChipRow (key))
            row->chips->setSelectedIndex (*index);
}

void QuickshotPanel::restoreSlider (const juce::String& key, int fallback)
{
    // Unlike a chip index, an out-of-range number is brought to the nearest end: 150 becomes 100.
    // Setting it silently keeps onValueChange from storing it back.
    if (auto* row = findSliderRow (key))
        row->slider->setValue (choiceStore.readClamped (key, fallback, 0, 100), juce::dontSendNotification);
}

void QuickshotPanel::restoreChoices()
{
    // Read before any control is touched: the input chips' handler selects action 0 and
    // selectAction stores the action, so a later read could find 0 instead of the user's last
    // choice.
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
    // Has to stand between the two bass restores: it takes its names from the restored type and
    // resets the style to the first, which would wipe out a style restored earlier.
    updateBassSubChips();
    restoreChip ("bassSubStyle", 2);

    restoreSlider ("amount", 50);
    restoreSlider ("variationAmount", 50);
    restoreSlider ("melodyDensity", 50);
    restoreSlider ("noteLength", 60);
    restoreSlider ("bassDensity", 50);

    updateActionLabels();
    // Comes last, so that the action's rows are shown with every restored value already in place.
    selectAction (restoredAction);
}
