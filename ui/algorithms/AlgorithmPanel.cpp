/*
 * Builds and runs the Pro tab's panel: a grid of algorithm cards, an editor section for one card
 * at a time, and a bottom row with the count selector and Generate. editingAlgorithmId says which
 * card is edited; card clicks, the arrows and Clear change it through showParametersForAlgorithm()
 * or updateParameterPanelVisibility(), which then refresh card marks, header, caption and layout.
 * The cards, rows and parameterStates hold the settings, and takeSnapshot() reads them when the
 * generate controller asks. The controller must exist before handlers that use it can fire, so the
 * constructor's order matters.
 */
#include "ui/algorithms/AlgorithmPanel.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"
#include "ui/algorithms/AlgorithmEditorSnapshotBuilder.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/GenerationCountStore.h"
#include "ui/algorithms/VariationParameterSets.h"
#include "ui/views/PianoRoll.h"

namespace
{
const juce::Colour panelBackground { 0xff232323 };
const juce::Colour accent { 0xffff8c00 };
const juce::Colour labelText { 0xffe0e0e0 };
const juce::Colour valueText { 0xffe8e8e8 };

constexpr int cardSize = 65;
// A 65 px card and a 4 px gap; five columns take 4 * 69 + 65 = 341 px.
constexpr int cardStep = 69;
constexpr int cardsPerTopRow = 5;
// Two grid rows of 69 px each, the gap below the second one included.
constexpr int cardGridHeight = 138;
constexpr int headerHeight = 36;
// Exactly four parameter rows: 16 px of padding, 4 * 28 for the rows and 3 * 4 for the gaps make
// 140.
constexpr int sectionHeight = 140;
constexpr int bottomRowHeight = 64;
constexpr int rowHeight = 28;
constexpr int rowGap = 4;

/** A size of `amount`, or what is `available` when that is less (never below 0). */
int atMost (int amount, int available)
{
    // With 64 wanted, 30 available gives 30 and -5 available gives 0, so layout code can pass what
    // is left without checking it.
    return juce::jmax (0, juce::jmin (amount, available));
}

// Lets getRows() return a reference for a card that has no rows.
const std::vector<std::unique_ptr<AlgorithmParameterRow>> noRows;
} // namespace

AlgorithmPanel::AlgorithmPanel (OrvantisAudioProcessor& p) : processor (p)
{
    buildCards();
    buildClearButton();
    buildHeader();

    // Added hidden; showParametersForAlgorithm() makes it visible when a card is edited.
    addChildComponent (parameterContainer);
    varyHeaderLabel.setText ("Vary", juce::dontSendNotification);
    varyHeaderLabel.setFont (juce::Font (11.0f));
    varyHeaderLabel.setColour (juce::Label::textColourId, accent);
    varyHeaderLabel.setJustificationType (juce::Justification::centred);
    parameterContainer.addAndMakeVisible (varyHeaderLabel);

    buildParameterRows();

    // Must come before the count selector, the buttons and the restore calls below, whose handlers
    // use the controller.
    generateController = std::make_unique<AlgorithmGenerateController> (processor, *this, generateButton);
    generateController->takeSnapshot = [this] { return takeSnapshot(); };
    buildCountSelector();
    buildButtons();

    // Icons are matched by id, so the order of the cards does not matter. The image cache saves
    // decoding an icon again while it is still held.
    for (auto& card : cards)
    {
        for (const auto& spec : AlgorithmPanelTables::cards())
            if (card->id == spec.id)
                card->image = juce::ImageCache::getFromMemory (spec.iconData, spec.iconSize);
        card->repaint();
    }

    restoreGenerationCount();
    restoreParameters();
    // Comes after the restore and last of the setup, so that it covers the rows in their restored
    // state.
    holdRowSavesUntilSettled();

    OVLogger::getInstance()->logDebug ("AlgorithmPanel initialized with visual button grid");
}

AlgorithmPanel::~AlgorithmPanel() = default;

//==============================================================================
void AlgorithmPanel::buildCards()
{
    // The cards vector follows the table's order; the order on screen comes from
    // getCardsInGridOrder().
    for (const auto& spec : AlgorithmPanelTables::cards())
    {
        auto card = std::make_unique<AlgorithmButton> (spec.id, spec.shortName, spec.fullName, spec.description, spec.iconText,
                                                       juce::Colour (spec.colour));
        card->setTooltip (AlgorithmPanelTables::text (spec.tooltip));
        cards.push_back (std::move (card));
    }

    // Only cards named in the grid order get handlers and a parent, so a new table entry must be
    // listed there too. The captured pointers stay good because the vector owns each button on the
    // heap.
    for (auto* card : getCardsInGridOrder())
    {
        card->onToggle = [this, card] (bool isOn) { cardToggled (*card, isOn); };
        card->onSettingsClicked = [this, card] { cardSettingsClicked (*card); };
        cardContainer.addAndMakeVisible (card);
    }

    addAndMakeVisible (cardContainer);
}

std::unique_ptr<juce::Drawable> AlgorithmPanel::createClearIcon (float opacity)
{
    juce::Path cross;
    cross.addLineSegment ({ 5.0f, 5.0f, 11.0f, 11.0f }, 1.2f);
    cross.addLineSegment ({ 11.0f, 5.0f, 5.0f, 11.0f }, 1.2f);

    // Limits the alpha to 0 to 255 before the cast to 8 bits, where a larger value would wrap. An
    // opacity of 0.6 gives 153.
    const auto alpha = opacity <= 0.0f ? 0 : opacity >= 1.0f ? 255 : juce::roundToInt (opacity * 255.0f);
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (cross);
    // With no fill, only the stroke below is visible.
    icon->setFill (juce::Colours::transparentBlack);
    // The colour's own alpha is 0 and is replaced here.
    icon->setStrokeFill (juce::Colour (0x00d3d3d3).withAlpha ((juce::uint8) alpha));
    icon->setStrokeType (juce::PathStrokeType (0.6f));
    return icon;
}

void AlgorithmPanel::buildClearButton()
{
    clearSelectionsButton = std::make_unique<juce::DrawableButton> ("clearSelections", juce::DrawableButton::ImageOnButtonBackground);
    const auto normal = createClearIcon (0.6f);
    const auto over = createClearIcon (0.8f);
    const auto down = createClearIcon (1.0f);
    // The button makes its own copies of the drawables, so the local ones may go at the end of
    // this function.
    clearSelectionsButton->setImages (normal.get(), over.get(), down.get());
    clearSelectionsButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    clearSelectionsButton->setTooltip ("Clear all algorithm selections");
    clearSelectionsButton->onClick = [this] { clearSelections(); };
    addAndMakeVisible (*clearSelectionsButton);
}

void AlgorithmPanel::buildHeader()
{
    placeholderLabel.setFont (juce::Font (14.0f, juce::Font::italic));
    placeholderLabel.setColour (juce::Label::textColourId, labelText);
    placeholderLabel.setJustificationType (juce::Justification::centred);
    // The panel starts with the first hint; later ones are picked at random when the last card is
    // turned off.
    placeholderLabel.setText (AlgorithmPanelTables::hints()[0], juce::dontSendNotification);
    addAndMakeVisible (placeholderLabel);

    editingLabel.setText ("EDITING", juce::dontSendNotification);
    editingLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    editingLabel.setColour (juce::Label::textColourId, accent);
    editingLabel.setJustificationType (juce::Justification::centredLeft);

    editingNameLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    editingNameLabel.setColour (juce::Label::textColourId, valueText);
    editingNameLabel.setJustificationType (juce::Justification::centredLeft);

    previousButton.setButtonText (juce::String::fromUTF8 ("\xe2\x97\x80"));
    previousButton.setName ("<");
    previousButton.setTooltip ("Edit previous selected algorithm");
    previousButton.onClick = [this] { navigateEditing (-1); };

    nextButton.setButtonText (juce::String::fromUTF8 ("\xe2\x96\xb6"));
    nextButton.setName (">");
    nextButton.setTooltip ("Edit next selected algorithm");
    nextButton.onClick = [this] { navigateEditing (1); };

    editingCounterLabel.setFont (juce::Font (11.0f));
    editingCounterLabel.setColour (juce::Label::textColourId, labelText);
    editingCounterLabel.setJustificationType (juce::Justification::centred);

    // Added hidden, since nothing is edited yet; updateEditingHeader() shows and hides these five
    // together.
    for (auto* part :
         std::initializer_list<juce::Component*> { &editingLabel, &editingNameLabel, &previousButton, &nextButton, &editingCounterLabel })
        addChildComponent (part);
}

void AlgorithmPanel::buildParameterRows()
{
    for (const auto& spec : AlgorithmPanelTables::parameters())
    {
        // Indexing creates the card's states on first use. A std::map keeps its entries in place
        // while others are added, so references to them stay good.
        auto row = std::make_unique<AlgorithmParameterRow> (spec, parameterStates[spec.cardId], parameterContainer);
        // Taken before the row is moved into the vector; the row itself stays where it is on the
        // heap.
        auto* rowPointer = row.get();
        row->onRangeButtonClicked = [this, rowPointer] { showNoteRangePicker (*rowPointer); };
        row->onLayoutNeeded = [this] { resized(); };
        // Rows keep the table's order within their card, and both the layout and the snapshot
        // follow it.
        rowsByCard[spec.cardId].push_back (std::move (row));
    }
}

void AlgorithmPanel::buildCountSelector()
{
    countSelector.setTooltip ("Number of variations to generate");
    countSelector.onChange = [this] (int count) { generateController->onCountChanged (count); };
    addAndMakeVisible (countSelector);
}

void AlgorithmPanel::buildButtons()
{
    generateButton.setTooltip ("Generate variations with selected algorithms");
    generateButton.onClick = [this] { onGenerateButtonClicked(); };
    addAndMakeVisible (generateButton);

    testButton.setTooltip ("Generate without algorithm processing (test mode)");
    testButton.onClick = [this] { generateController->onBypassClicked (inputPianoRoll); };
    addChildComponent (testButton);
    // Read once while the panel is built. resized() reserves room for the button only when it is
    // visible.
    testButton.setVisible (SettingsManager::getInstance()->getShowTestControls (false));
}

void AlgorithmPanel::restoreGenerationCount()
{
    // The handler writes the limited count back, so a hand-edited 0 or 12 is mended at once.
    countSelector.setSelectedCount (GenerationCountStore::restore());
}

void AlgorithmPanel::restoreParameters()
{
    // One save for the whole panel: each save serialises and compares the whole settings file.
    bool saveAsked = false;
    for (const auto& cardId : AlgorithmPanelTables::restoreOrder())
        for (auto& row : rowsByCard[cardId])
            saveAsked = row->restore() || saveAsked;

    if (saveAsked)
        SettingsManager::getInstance()->save();
}

void AlgorithmPanel::holdRowSavesUntilSettled()
{
    // The lists and sliders store their first values through notices that arrive with the first
    // messages after the panel is made, on the way to the window's first paint; each one saving
    // would serialise the whole settings file, and write it and wait for the disk when the value
    // was new. They save once, together, on the message after theirs.
    for (auto& [cardId, rows] : rowsByCard)
        for (auto& row : rows)
            row->holdNoticeSaves();

    // The panel may be deleted before the message arrives, hence the safe pointer instead of a
    // plain this.
    juce::MessageManager::callAsync (
        [panel = juce::Component::SafePointer<AlgorithmPanel> (this)]
        {
            if (panel != nullptr)
                panel->releaseRowSaves();
        });
}

void AlgorithmPanel::releaseRowSaves()
{
    // As in restoreParameters(), the call comes before the ||, so that every row is released even
    // after one has asked for a save.
    bool saveAsked = false;
    for (auto& [cardId, rows] : rowsByCard)
        for (auto& row : rows)
            saveAsked = row->releaseNoticeSaves() || saveAsked;

    if (saveAsked)
        SettingsManager::getInstance()->save();
}

//==============================================================================
juce::Array<AlgorithmButton*> AlgorithmPanel::getCardsInGridOrder() const
{
    juce::Array<AlgorithmButton*> ordered;
    // Ids without a card are skipped, so the callers need no null check.
    for (const auto& id : AlgorithmPanelTables::gridOrder())
        if (auto* card = getCard (id))
            ordered.add (card);
    return ordered;
}

juce::Array<AlgorithmButton*> AlgorithmPanel::getSelectedCardsInGridOrder() const
{
    juce::Array<AlgorithmButton*> selected;
    for (auto* card : getCardsInGridOrder())
        if (card->isSelected)
            selected.add (card);
    return selected;
}

AlgorithmButton* AlgorithmPanel::getCard (const juce::String& algorithmId) const
{
    for (const auto& card : cards)
        if (card->id == algorithmId)
            return card.get();
    return nullptr;
}

juce::StringArray AlgorithmPanel::getSelectedAlgorithmIds() const
{
    juce::StringArray ids;
    for (auto* card : getSelectedCardsInGridOrder())
        ids.add (card->id);
    return ids;
}

const std::vector<std::unique_ptr<AlgorithmParameterRow>>& AlgorithmPanel::getRows (const juce::String& algorithmId) const
{
    const auto found = rowsByCard.find (algorithmId);
    // Looks up without creating an entry, which operator[] would do and a const method cannot.
    return found != rowsByCard.end() ? found->second : noRows;
}

AlgorithmParameterRow* AlgorithmPanel::findRow (const juce::String& algorithmId, const juce::String& key) const
{
    // A key may be any of a row's three names, and the first matching row wins. Pass a key that is
    // not empty: an empty one matches the first row that lacks one of its names.
    for (const auto& row : getRows (algorithmId))
        if (key == row->spec.settingsKey || key == row->spec.stateKey || key == row->spec.parameterKey)
            return row.get();
    return nullptr;
}

bool AlgorithmPanel::anyTogglesEnabled (const juce::String& algorithmId) const
{
    // Reads the stored states directly, without a snapshot; a card without states counts as not
    // varying.
    const auto found = parameterStates.find (algorithmId);
    if (found == parameterStates.end())
        return false;

    for (const auto& [key, state] : found->second)
        if (state.vary)
            return true;
    return false;
}

//==============================================================================
void AlgorithmPanel::cardToggled (AlgorithmButton& card, bool isOn)
{
    // Turning a card on always makes it the edited one; turning one off moves the editing on only
    // if that card was being edited.
    if (isOn)
        showParametersForAlgorithm (card.id);
    else
        updateParameterPanelVisibility();
}

void AlgorithmPanel::cardSettingsClicked (AlgorithmButton& card)
{
    if (! card.isSelected)
        card.setSelected (true);

    // Called even for a card that was already on, whose selection does not change but which may
    // not be the one being edited.
    showParametersForAlgorithm (card.id);
}

void AlgorithmPanel::showParametersForAlgorithm (const juce::String& algorithmId)
{
    // Set first, because the marks, the header and the layout below all read it.
    editingAlgorithmId = algorithmId;

    if (auto* card = getCard (algorithmId))
        editingNameLabel.setTooltip (card->description);

    parameterContainer.setVisible (true);
    syncEditingButtonStates();
    updateEditingHeader();
    updateGenerateButtonText();
    // The panel's size has not changed, so the layout for the new card's rows must be asked for.
    resized();
}

void AlgorithmPanel::updateParameterPanelVisibility()
{
    // Three outcomes follow: the edited card is still on and stays, another selected card takes
    // over, or nothing is selected and a hint is shown.
    const auto selected = getSelectedCardsInGridOrder();
    const auto editedIsOn = std::any_of (selected.begin(), selected.end(), [this] (auto* c) { return c->id == editingAlgorithmId; });

    if (! selected.isEmpty() && editedIsOn && editingAlgorithmId.isNotEmpty())
    {
        // The section stays as it is, but the counter may change: with the first of three cards
        // turned off, "2 / 3" becomes "1 / 2".
        syncEditingButtonStates();
        updateEditingHeader();
        updateGenerateButtonText();
        return;
    }

    // The edited card was turned off, or none was being edited, so the first selected card in grid
    // order takes over.
    if (! selected.isEmpty())
    {
        showParametersForAlgorithm (selected.getFirst()->id);
        return;
    }

    const auto& hints = AlgorithmPanelTables::hints();
    // nextInt() returns 0 to size - 1 and needs a size above 0, so the hint table must not be
    // empty.
    const auto hint = hints[juce::Random::getSystemRandom().nextInt (hints.size())];
    parameterContainer.setVisible (false);
    placeholderLabel.setFont (juce::Font (14.0f, juce::Font::italic));
    placeholderLabel.setJustificationType (juce::Justification::centred);
    placeholderLabel.setText (hint, juce::dontSendNotification);
    // Cleared before the calls below, which then remove the marks, swap the header for the hint
    // and hide the rows.
    editingAlgorithmId.clear();

    syncEditingButtonStates();
    updateEditingHeader();
    updateGenerateButtonText();
    resized();
}

void AlgorithmPanel::navigateEditing (int direction)
{
    const auto selected = getSelectedCardsInGridOrder();
    const auto n = selected.size();
    if (n == 0)
        return;

    // Stays -1 when the edited card is not among the selected ones; navigation then starts at the
    // first.
    auto position = -1;
    for (int i = 0; i < n; ++i)
        if (selected[i]->id == editingAlgorithmId)
            position = i;

    // Wraps at both ends. In C++ -1 % 3 is -1, so n is added before the second modulo: with 3
    // cards, back from 0 gives (3 - 1) % 3 = 2, and on from 2 gives (3 + 0) % 3 = 0.
    const auto next = position < 0 ? 0 : (n + (position + direction) % n) % n;
    showParametersForAlgorithm (selected[next]->id);
}

void AlgorithmPanel::syncEditingButtonStates()
{
    // Goes over all cards, so that the previously edited one loses its mark.
    for (auto* card : getCardsInGridOrder())
        card->setEditing (editingAlgorithmId.isNotEmpty() && card->id == editingAlgorithmId);
}

void AlgorithmPanel::updateEditingHeader()
{
    const auto selected = getSelectedCardsInGridOrder();
    const auto n = selected.size();
    auto position = -1;
    for (int i = 0; i < n; ++i)
        if (selected[i]->id == editingAlgorithmId)
            position = i;

    // The editing header and the hint share the same strip, so exactly one of them is visible.
    const auto shown = n > 0 && editingAlgorithmId.isNotEmpty();
    for (auto* part :
         std::initializer_list<juce::Component*> { &editingLabel, &editingNameLabel, &previousButton, &nextButton, &editingCounterLabel })
        part->setVisible (shown);
    placeholderLabel.setVisible (! shown);

    if (shown)
        if (auto* card = getCard (editingAlgorithmId))
            editingNameLabel.setText (card->shortName, juce::dontSendNotification);

    // With a single selected card the arrows would lead back to the same card.
    previousButton.setEnabled (n > 1);
    nextButton.setEnabled (n > 1);

    // The position counts from 0, the counter from 1: the third of five cards reads "3 / 5".
    if (shown && position >= 0)
        editingCounterLabel.setText (juce::String (position + 1) + " / " + juce::String (n), juce::dontSendNotification);
}

void AlgorithmPanel::updateGenerateButtonText()
{
    generateController->updateGenerateButtonText (getSelectedCardsInGridOrder().size());
}

void AlgorithmPanel::clearSelections()
{
    // Loops over a separate array, so turning cards off does not disturb the iteration.
    for (auto* card : getSelectedCardsInGridOrder())
        card->setSelected (false);

    // Brings the section to its final state with all cards off, where the hint returns.
    updateParameterPanelVisibility();
}

//==============================================================================
void AlgorithmPanel::showNoteRangePicker (AlgorithmParameterRow& row)
{
    const auto& presets = AlgorithmPanelTables::noteRangePresets();
    const auto preset = [&presets] (size_t i) { return NoteRangeOverlay::Preset { presets[i].name, presets[i].low, presets[i].high }; };

    // Uses the first four presets, so the table must have at least four.
    const std::initializer_list<NoteRangeOverlay::Preset> presetList { preset (0), preset (1), preset (2), preset (3) };

    juce::Component::SafePointer<AlgorithmPanel> safeThis (this);
    // The rows belong to the panel, so the callback's check that the panel still exists also
    // covers this pointer.
    auto* rowPointer = &row;
    // Assigning a new overlay destroys the previous one, so at most one picker exists.
    noteRangeOverlay = std::make_unique<NoteRangeOverlay> (
        row.getLowNote(), row.getHighNote(), row.getRangePreset(), &getLookAndFeel(),
        [safeThis, rowPointer] (int low, int high, int presetIndex)
        {
            if (safeThis != nullptr)
                rowPointer->applyNoteRange (low, high, presetIndex);
        },
        presetList);

    // Climbs to the outermost component, since an overlay placed inside the panel would be clipped
    // to the panel's bounds.
    auto* topmost = static_cast<juce::Component*> (this);
    while (topmost->getParentComponent() != nullptr)
        topmost = topmost->getParentComponent();

    noteRangeOverlay->showOverlay (topmost, row.rangeButton.get());
}

//==============================================================================
void AlgorithmPanel::onGenerateButtonClicked()
{
    generateController->onGenerateButtonClicked();
}

void AlgorithmPanel::onAlgorithmsComplete (juce::Array<Generation> results)
{
    generateController->onAlgorithmsComplete (std::move (results));
}

std::vector<juce::var> AlgorithmPanel::generateParameterSets (const juce::String& algorithmId, const juce::var& baseParams, int count) const
{
    // A full snapshot gives the card's values by the same rules as Generate, crossed motif lengths
    // put in order included.
    const auto snapshot = takeSnapshot();
    if (const auto* card = snapshot.findCard (algorithmId))
        return VariationParameterSets::generate (*card, baseParams, count);

    // An id without a card still goes through the generator, as a card without editors.
    AlgorithmEditorSnapshot::Card unknown;
    unknown.id = algorithmId;
    return VariationParameterSets::generate (unknown, baseParams, count);
}

void AlgorithmPanel::regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId)
{
    // Logs only the first eight characters of the generation's id.
    OVLogger::getInstance()->logInfo ("AlgorithmPanel: regenerating with " + algorithmId + " (" + generationId.substring (0, 8) + ")");
    generateController->regenerateWithAlgorithm (algorithmId, generationId, inputPianoRoll);
}

AlgorithmEditorSnapshot AlgorithmPanel::takeSnapshot() const
{
    AlgorithmEditorSnapshotBuilder builder (parameterStates);
    // Cards that are off are included too; the snapshot tells them apart by isOn.
    for (auto* card : getCardsInGridOrder())
        builder.addCard (*card, getRows (card->id));

    return builder.finish (countSelector.getSelectedCount(), inputPianoRoll);
}

//==============================================================================
void AlgorithmPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void AlgorithmPanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    const auto c = inner.getWidth();

    // The bottom row is taken first, so in a low panel the cards and the editor section give up
    // height before it does.
    auto bottomRow = inner.removeFromBottom (atMost (bottomRowHeight, inner.getHeight()));
    countSelector.setBounds (bottomRow.removeFromLeft (atMost (110, bottomRow.getWidth())));
    bottomRow.removeFromLeft (atMost (8, bottomRow.getWidth()));
    if (testButton.isVisible())
    {
        testButton.setBounds (bottomRow.removeFromRight (atMost (70, bottomRow.getWidth())));
        bottomRow.removeFromRight (atMost (4, bottomRow.getWidth()));
    }
    // Starts 19 px down and is 40 px high, so it ends at 59 of the row's 64 px. Its width is
    // whatever the selector and the test button leave.
    generateButton.setBounds (bottomRow.getX(), bottomRow.getY() + 19, bottomRow.getWidth(), 40);
    inner.removeFromBottom (atMost (2, inner.getHeight()));

    auto top = inner.getY();
    // From here top moves down piece by piece, and each piece gets its wanted height or what is
    // left above the bottom row.
    const auto cardHeight = atMost (cardGridHeight, inner.getBottom() - top);
    cardContainer.setBounds (8, top, c, cardHeight);
    const auto grid = getCardsInGridOrder();
    // Index 7, for example, lands in column 2 of row 1, at x = 138 and y = 69.
    for (int i = 0; i < grid.size(); ++i)
        grid[i]->setBounds ((i % cardsPerTopRow) * cardStep, (i / cardsPerTopRow) * cardStep, cardSize, cardSize);
    top += cardHeight;

    // Fixed in the panel's own coordinates: the fifth column ends at 8 + 341 = 349, so the button
    // stands 4 px to its right.
    clearSelectionsButton->setBounds (353, 28, 24, 24);

    top += atMost (4, inner.getBottom() - top);
    const juce::Rectangle<int> header (8, top, c, atMost (headerHeight, inner.getBottom() - top));
    top += header.getHeight();

    if (editingAlgorithmId.isNotEmpty())
    {
        placeholderLabel.setBounds ({});
        // Centres the 22 px controls in the header: at the full 36 px they start 7 px down.
        const auto stepTop = header.getY() + (header.getHeight() - 22) / 2;
        // Placed from the right edge inwards: 22 px for next, 36 for the counter and 22 for
        // previous, hence the offsets 22, 58 and 80.
        nextButton.setBounds (8 + c - 22, stepTop, 22, 22);
        editingCounterLabel.setBounds (8 + c - 58, stepTop, 36, 22);
        previousButton.setBounds (8 + c - 80, stepTop, 22, 22);

        // Keeps the names clear of those 80 px and 14 px more; a header narrower than that leaves
        // no width for them.
        auto names = header.withTrimmedRight (juce::jmin (80 + 14, header.getWidth()));
        editingLabel.setBounds (names.removeFromLeft (atMost (60, names.getWidth())));
        names.removeFromLeft (atMost (4, names.getWidth()));
        editingNameLabel.setBounds (names);
    }
    else
    {
        placeholderLabel.setBounds (header);
    }

    top += atMost (2, inner.getBottom() - top);
    parameterContainer.setBounds (8, top, c, atMost (sectionHeight, inner.getBottom() - top));
    // Called directly because the rows are also due for a new layout when only the edited card has
    // changed and the section's bounds have not.
    layoutParameterRows();
}

void AlgorithmPanel::layoutParameterRows()
{
    // Leaves 8 px of padding on each side.
    const auto width = juce::jmax (0, parameterContainer.getWidth() - 16);
    const auto height = juce::jmax (0, parameterContainer.getHeight() - 16);

    varyHeaderLabel.setBounds (212, -6, 44, 16);
    varyHeaderLabel.setVisible (true);

    // The rows of all cards share one container, so all are hidden before the edited card's rows
    // are shown.
    for (auto& [cardId, rows] : rowsByCard)
        for (auto& row : rows)
            row->setVisible (false);

    // With no card edited the id is empty and finds no rows, so everything stays hidden.
    const auto found = rowsByCard.find (editingAlgorithmId);
    if (found == rowsByCard.end())
        return;

    auto rowTop = 8;
    // The height still free. In a full section it starts at 124, and four rows stand at 8, 40, 72
    // and 104 and use it up.
    auto left = height;
    for (auto& row : found->second)
    {
        // A row that no longer fits gets the height that remains, down to 0, so it cannot run past
        // the section's padding.
        const auto thisHeight = atMost (rowHeight, left);
        row->place (rowTop, thisHeight, width);
        row->setVisible (true);
        left -= thisHeight;
        const auto gap = atMost (rowGap, left);
        left -= gap;
        rowTop += thisHeight + gap;
    }
}
