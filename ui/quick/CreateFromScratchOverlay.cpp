/*
 * Draws and runs a sliding panel with a Melody and a Chords tab, whose chips, rhythm box and
 * switch describe music to generate from nothing. The constructor builds both sets of controls,
 * restores their stored values, then installs the handlers that store later changes, and shows the
 * set of the active tab. Generate gathers that tab's choices, passes them to ScratchGenerator and
 * hands a non-empty result to onResults. Layout measures the rows first to find the preferred
 * height, then places them in a scrolling viewport. The timer moves currentHeight towards
 * targetHeight and has the parent lay itself out again on each tick.
 */
#include "ui/quick/CreateFromScratchOverlay.h"

#include "settings/OVLogger.h"
#include "ui/quick/ScratchGenerator.h"
#include "ui/quick/ScratchSettings.h"

#include <cmath>

namespace
{
constexpr int slideIntervalMs = 16;
constexpr int labelWidth = 60;
constexpr int rowHeight = 22;
constexpr int rowGap = 2;
// Four 24 px chips with three 2 px gaps, 102 px; the eight counts stand in two such rows.
constexpr int countSelectorWidth = 4 * 24 + 6;

// The bars and rhythm row: the bars chips, the "Rhythm" label after an 8 px gap, the rhythm box,
// the "Vary" label and its switch.
constexpr int barsChipsWidth = 100;
constexpr int rhythmLabelWidth = 48;
constexpr int varyLabelWidth = 28;
constexpr int varySwitchWidth = 36;
// Comes to 280 px, so the rhythm box keeps its 100 px minimum from a row width of 380 up.
constexpr int barsRowFixedWidth = labelWidth + barsChipsWidth + 8 + rhythmLabelWidth + varyLabelWidth + varySwitchWidth;
constexpr int rhythmBoxMinWidth = 100;

// Wrapped key chips are square.
constexpr int keyChipWidth = 30;

// A row wraps when its chips do not fit right of the label column.
constexpr int keyChipsWidth = 12 * 32 - 2;
// Six 55 px chips and five 2 px gaps, as the chord mode and mood rows have. A change of chip width
// there must be carried over here.
constexpr int sixChipsWidth = 340;
// Four 65 px phrase chips and three 2 px gaps.
constexpr int phraseChipsWidth = 266;

const juce::Colour frameFill { 0xff1e1e1e };
const juce::Colour frameOutline { 0xff535353 };
const juce::Colour labelText { 0xffe0e0e0 };
const juce::Colour titleText { 0xffe8e8e8 };
const juce::Colour activeTabFill { 0xffff8c00 };
const juce::Colour hoveredTabFill { 0xff3a3a3a };
const juce::Colour idleTabFill { 0xff2a2a2a };
const juce::Colour countChipFill { 0xff3d85c6 };

// The position in this list is what gets stored and what the generator receives as keyIndex, so
// the order must stay as it is: 0 is C and 11 is B.
const juce::StringArray& keyNames()
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

const juce::StringArray& countOptions()
{
    static const juce::StringArray options { "1", "2", "3", "4", "5", "6", "7", "8" };
    return options;
}

// The box's item ids are these positions plus 1, and the id is what gets stored. Inserting or
// moving a name would make a stored id restore a different rhythm, while the text itself goes to
// the generator.
const juce::StringArray& rhythmNames()
{
    static const juce::StringArray names { "Sustained 1 bar", "Sustained 0.50 bar", "Block Chords", "Offbeat Stabs", "House Stab",
                                           "Trance Gate",     "Trap Halftime",      "Trap Triplet", "Trap Sparse",   "Mixed" };
    return names;
}

/** A stored chip index, or the chip's initial one; the selector's onChange is not installed yet. */
void restoreChip (ChipSelector& chips, const char* section, const char* key)
{
    // Read before anything is set, so the index given to makeChips doubles as the default:
    // melodyLength falls back to 3, "Mixed".
    const auto fallback = chips.getSelectedIndex();
    // The range follows the selector's own chips; the five genres allow 0 to 4.
    chips.setSelectedIndex (ScratchSettings::readInt (section, key, 0, (int) chips.chips.size() - 1, fallback));
}

// The lambda keeps the two pointers, not copies of the text, so section and key must outlive the
// selector. The callers pass string literals and ScratchSettings constants.
void storeOnChange (ChipSelector& chips, const char* section, const char* key)
{
    chips.onChange = [section, key] (int index, const juce::String&) { ScratchSettings::store (section, key, index); };
}
} // namespace

//==============================================================================
CreateFromScratchOverlay::CreateFromScratchOverlay()
{
    // paint fills a rounded rectangle, so the corners are left for the parent to show through.
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    // Needed for keyPressed to receive Escape.
    setWantsKeyboardFocus (true);

    // Both build methods must run before buildFrame, which dereferences the count selectors they
    // create.
    buildChordUI();
    buildMelodyUI();
    buildFrame();

    // Restoring must not write: a restored value is what the file holds already.
    restoreChoices();
    installChangeHandlers();
    // Comes after the restore because it shows the controls of the restored activeTab; until then
    // the children of both tabs are hidden.
    updateVisibleMode();
}

CreateFromScratchOverlay::~CreateFromScratchOverlay()
{
    stopTimer();
    // JUCE requires a look-and-feel to be detached before it is destroyed, and comboLookAndFeel is
    // a member here, so the link is cut while both still exist.
    rhythmBox.setLookAndFeel (nullptr);
}

std::unique_ptr<ChipSelector> CreateFromScratchOverlay::makeChips (const juce::StringArray& options, int initialIndex, int chipWidth)
{
    return std::make_unique<ChipSelector> (options, initialIndex, chipWidth);
}

// The array owns the label, and the layout finds labels by position, so the order of the calls
// decides which row a label belongs to.
juce::Label& CreateFromScratchOverlay::makeRowLabel (juce::OwnedArray<juce::Label>& labels, const juce::String& text)
{
    auto* label = labels.add (new juce::Label ({}, text));
    label->setFont (juce::Font (11.0f));
    label->setColour (juce::Label::textColourId, labelText);
    label->setJustificationType (juce::Justification::centredLeft);
    content.addChildComponent (*label);
    return *label;
}

void CreateFromScratchOverlay::buildChordUI()
{
    chordKey = makeChips (keyNames(), 0, keyChipWidth);
    chordMode = makeChips ({ "Major", "Minor", "Dorian", "Mixolydian", "Phrygian", "Lydian" }, 1, 55);
    chordGenre = makeChips ({ "House", "Techno", "HipHop", "Trap", "RnB" }, 0, 55);
    chordMood = makeChips ({ "None", "Dark", "Driving", "Uplifting", "Dreamy", "Aggro" }, 0, 55);
    chordBars = makeChips ({ "2", "4", "8" }, 1, 32);
    // Not added to content with the other chips: buildFrame makes it a child of the overlay, which
    // keeps it in the bottom row while the rows above scroll.
    chordCount = makeChips (countOptions(), 0, 24);
    chordCount->setSelectedColour (countChipFill);

    for (auto* chips : { chordKey.get(), chordMode.get(), chordGenre.get(), chordMood.get(), chordBars.get() })
        content.addChildComponent (*chips);

    // The layout uses these as chordLabels[0] to [5], with Bars at 4 and Rhythm at 5.
    for (auto* text : { "Key", "Mode", "Genre", "Mood", "Bars", "Rhythm" })
        makeRowLabel (chordLabels, text);

    rhythmBox.setLookAndFeel (&comboLookAndFeel);
    // Ids start at 1 because a ComboBox uses 0 for no selection.
    for (int i = 0; i < rhythmNames().size(); ++i)
        rhythmBox.addItem (rhythmNames()[i], i + 1);
    rhythmBox.setSelectedId (1, juce::dontSendNotification);
    content.addChildComponent (rhythmBox);

    varySwitch.setTooltip ("Adds per-bar rhythm variation and subtle timing/velocity humanization");
    content.addChildComponent (varySwitch);

    varyLabel.setText ("Vary", juce::dontSendNotification);
    varyLabel.setFont (juce::Font (11.0f));
    varyLabel.setColour (juce::Label::textColourId, labelText);
    varyLabel.setJustificationType (juce::Justification::centredRight);
    content.addChildComponent (varyLabel);
}

void CreateFromScratchOverlay::buildMelodyUI()
{
    melodyKey = makeChips (keyNames(), 0, keyChipWidth);
    melodyMode = makeChips ({ "Major", "Minor" }, 1, 65);
    melodyLength = makeChips ({ "Short", "Medium", "Long", "Mixed" }, 3, 65);
    melodyPhrase = makeChips ({ "None/Legato", "Tight", "Natural", "Loose" }, 0, 65);
    // The second argument is an index, not a bar count: 1 selects "2".
    melodyBars = makeChips ({ "1", "2", "4" }, 1, 32);
    melodyCount = makeChips (countOptions(), 0, 24);
    melodyCount->setSelectedColour (countChipFill);

    for (auto* chips : { melodyKey.get(), melodyMode.get(), melodyLength.get(), melodyPhrase.get(), melodyBars.get() })
        content.addChildComponent (*chips);

    // The order matches melodyLabels[0] to [4] in layOutRows.
    for (auto* text : { "Key", "Mode", "Length", "Phrase", "Bars" })
        makeRowLabel (melodyLabels, text);
}

void CreateFromScratchOverlay::buildFrame()
{
    title.setText ("Create from Scratch", juce::dontSendNotification);
    title.setFont (juce::Font (12.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, titleText);
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);

    closeButton.setButtonText ("X");
    closeButton.setTooltip ("Close (Esc)");
    closeButton.setColour (juce::TextButton::buttonColourId, idleTabFill);
    closeButton.setColour (juce::TextButton::textColourOffId, labelText);
    closeButton.setColour (juce::TextButton::textColourOnId, titleText);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    // The false keeps the viewport from deleting content, which belongs to this object.
    viewport.setViewedComponent (&content, false);
    // Vertical bar only, since resized gives content a width that fits beside it.
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // Both are added hidden, because they share one place and updateVisibleMode shows the one for
    // the active tab.
    addChildComponent (*chordCount);
    addChildComponent (*melodyCount);

    // The literal holds non-ASCII bytes, which a juce::String must be told to read as UTF-8.
    generateButton = std::make_unique<PrimaryButton> (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\xa6 Generate")));
    generateButton->setTooltip ("First generation lands in the canvas below. All generations are also added as rows in the "
                                "Receiver panel on the right.");
    generateButton->onClick = [this] { doGenerate(); };
    addAndMakeVisible (*generateButton);
}

// Sections and keys must match those in installChangeHandlers, or a stored choice would not come
// back.
void CreateFromScratchOverlay::restoreChoices()
{
    using S = ScratchSettings;
    restoreChip (*melodyKey, S::melodySection, "key");
    restoreChip (*melodyMode, S::melodySection, "mode");
    restoreChip (*melodyLength, S::melodySection, "noteLength");
    restoreChip (*melodyPhrase, S::melodySection, "phrasing");
    restoreChip (*melodyBars, S::melodySection, "bars");
    restoreChip (*melodyCount, S::melodySection, "count");

    restoreChip (*chordKey, S::chordSection, "key");
    restoreChip (*chordMode, S::chordSection, "mode");
    restoreChip (*chordGenre, S::chordSection, "genre");
    restoreChip (*chordMood, S::chordSection, "mood");
    restoreChip (*chordBars, S::chordSection, "bars");
    // Works with item ids, so the range is 1 to 10 and the fallback is the first rhythm.
    rhythmBox.setSelectedId (S::readInt (S::chordSection, "rhythm", 1, rhythmNames().size(), 1), juce::dontSendNotification);
    varySwitch.setOn (S::readSwitch (S::chordSection, "vary", false));
    restoreChip (*chordCount, S::chordSection, "count");

    // The tab constants serve as the limits here, with the melody tab as both the lowest value and
    // the fallback.
    activeTab = S::readInt (S::tabSection, "tab", melodyTab, chordsTab, melodyTab);
}

// Runs once, after restoreChoices. From then on each change is stored as it happens, so closing
// the overlay has nothing to save.
void CreateFromScratchOverlay::installChangeHandlers()
{
    using S = ScratchSettings;
    storeOnChange (*melodyKey, S::melodySection, "key");
    storeOnChange (*melodyMode, S::melodySection, "mode");
    storeOnChange (*melodyLength, S::melodySection, "noteLength");
    storeOnChange (*melodyPhrase, S::melodySection, "phrasing");
    storeOnChange (*melodyBars, S::melodySection, "bars");
    storeOnChange (*melodyCount, S::melodySection, "count");

    storeOnChange (*chordKey, S::chordSection, "key");
    storeOnChange (*chordMode, S::chordSection, "mode");
    storeOnChange (*chordGenre, S::chordSection, "genre");
    storeOnChange (*chordMood, S::chordSection, "mood");
    storeOnChange (*chordBars, S::chordSection, "bars");
    storeOnChange (*chordCount, S::chordSection, "count");
    // Stores the id rather than the index, as restoreChoices expects.
    rhythmBox.onChange = [this] { S::store (S::chordSection, "rhythm", rhythmBox.getSelectedId()); };
    varySwitch.onToggle = [] (bool on) { S::store (S::chordSection, "vary", on ? 1 : 0); };
}

//==============================================================================
// Choices and generation.

ScratchChoices::Chords CreateFromScratchOverlay::getChordChoices() const
{
    // The key travels as an index and the other chips as their text, so renaming a chip changes
    // what the generator is given.
    ScratchChoices::Chords c;
    c.keyIndex = chordKey->getSelectedIndex();
    c.mode = chordMode->getSelectedText();
    c.genre = chordGenre->getSelectedText();
    c.mood = chordMood->getSelectedText();
    // Parsed from the chip's text, because the index is not the number: index 1 is "4", giving 4
    // bars.
    c.bars = chordBars->getSelectedText().getIntValue();
    c.count = chordCount->getSelectedText().getIntValue();
    c.rhythm = rhythmBox.getText();
    c.vary = varySwitch.getOn();
    return c;
}

ScratchChoices::Melody CreateFromScratchOverlay::getMelodyChoices() const
{
    ScratchChoices::Melody m;
    m.keyIndex = melodyKey->getSelectedIndex();
    m.mode = melodyMode->getSelectedText();
    m.noteLength = melodyLength->getSelectedText();
    m.phrasing = melodyPhrase->getSelectedText();
    // Here index 1 reads "2", unlike the chord tab, whose bars chips start at 2.
    m.bars = melodyBars->getSelectedText().getIntValue();
    m.count = melodyCount->getSelectedText().getIntValue();
    return m;
}

// Works within the click: the generator returns its results directly, and onResults is called
// before this method returns.
void CreateFromScratchOverlay::doGenerate()
{
    // Without a receiver the results would be lost, so nothing is generated or logged.
    if (! onResults)
        return;

    std::vector<Result> results;
    if (activeTab == chordsTab)
    {
        const auto choices = getChordChoices();
        OVLogger::getInstance()->logInfo (ScratchGenerator::describe (choices));
        results = ScratchGenerator::makeChords (choices, bpm, sampleRate, random);
    }
    else
    {
        const auto choices = getMelodyChoices();
        OVLogger::getInstance()->logInfo (ScratchGenerator::describe (choices));
        results = ScratchGenerator::makeMelodies (choices, bpm, sampleRate, random);
    }

    // An empty result is dropped, so onResults gets at least one entry.
    if (! results.empty())
        onResults (results);
}

//==============================================================================
// Tabs, closing and the slide.

void CreateFromScratchOverlay::updateVisibleMode()
{
    const bool chords = activeTab == chordsTab;

    // The element type is spelled out because the pointers have different types, from which a
    // plain braced list could not be deduced.
    for (auto* c : std::initializer_list<juce::Component*> { chordKey.get(), chordMode.get(), chordGenre.get(), chordMood.get(),
                                                             chordBars.get(), chordCount.get(), &rhythmBox, &varySwitch, &varyLabel })
        c->setVisible (chords);
    for (auto* label : chordLabels)
        label->setVisible (chords);

    for (auto* c : std::initializer_list<juce::Component*> { melodyKey.get(), melodyMode.get(), melodyLength.get(), melodyPhrase.get(),
                                                             melodyBars.get(), melodyCount.get() })
        c->setVisible (! chords);
    for (auto* label : melodyLabels)
        label->setVisible (! chords);

    generateButton->setEnabled (true);
    // The two tabs have different rows and heights, and layOutRows places only the active tab's,
    // so a switch needs a new layout.
    if (! getBounds().isEmpty()) // unsized, the open height keeps its first guess
        resized();
    repaint();
}

// Stores the tab before showing it, so the overlay reopens on the last one chosen. Clicking the
// active tab again repeats the work with the same outcome.
void CreateFromScratchOverlay::selectTab (int tab)
{
    activeTab = tab;
    ScratchSettings::store (ScratchSettings::tabSection, "tab", activeTab);
    updateVisibleMode();
}

// Returns -1 for a point outside both tabs, which the mouse handlers rely on as "no tab". The
// bounds are set in resized and are empty before it, so nothing is hit until then.
int CreateFromScratchOverlay::tabAt (juce::Point<int> position) const noexcept
{
    if (melodyTabBounds.contains (position))
        return melodyTab;
    if (chordsTabBounds.contains (position))
        return chordsTab;
    return -1;
}

void CreateFromScratchOverlay::mouseMove (const juce::MouseEvent& event)
{
    const auto tab = tabAt (event.getPosition());
    // Repaints only when the hovered tab changes, not on each pixel of movement.
    if (tab != hoveredTab)
    {
        hoveredTab = tab;
        repaint();
    }
}

void CreateFromScratchOverlay::mouseExit (const juce::MouseEvent&)
{
    // Moves are no longer reported once the mouse has left, so the highlight has to be cleared
    // here.
    if (hoveredTab != -1)
    {
        hoveredTab = -1;
        repaint();
    }
}

void CreateFromScratchOverlay::mouseDown (const juce::MouseEvent& event)
{
    // A click beside the controls keeps the overlay open.
    const auto tab = tabAt (event.getPosition());
    if (tab >= 0)
        selectTab (tab);
}

bool CreateFromScratchOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes; with a modifier held, the false lets the key travel on to other
    // handlers.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || mods.isCommandDown())
        return false;

    close();
    return true;
}

void CreateFromScratchOverlay::close()
{
    // An installed onClose takes over the closing entirely, and no slide is started here.
    if (onClose)
    {
        onClose();
        return;
    }

    targetHeight = 0;
    // A slide that is already running is not restarted; it heads for the new target from its
    // current height.
    if (! isTimerRunning())
        startTimer (slideIntervalMs);
}

// Each tick covers 28% of the remaining gap, so the slide slows as it nears its goal. Closing from
// 300, the steps are -84 to 216, then -60 to 156.
void CreateFromScratchOverlay::timerCallback()
{
    const auto gap = (float) (targetHeight - currentHeight);

    // Heights are whole numbers, so this catches a gap of 0 or 1 and lands exactly. The smallest
    // gap left to the other branch is 2, where 0.56 rounds to a step of 1, so the slide cannot
    // stall.
    if (std::abs (gap) < 2.0f)
    {
        currentHeight = targetHeight;
        stopTimer();
        // Hidden only once fully closed, so the panel stays visible while it shrinks.
        if (currentHeight == 0)
            setVisible (false);
    }
    else
    {
        currentHeight += (int) std::lround (gap * 0.28f);
    }

    // The overlay does not set its own bounds; the parent is asked to lay out again after the
    // height has changed.
    if (auto* parent = getParentComponent())
        parent->resized();
}

//==============================================================================
// Painting and layout.

void CreateFromScratchOverlay::paintTab (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text, int tab) const
{
    const bool active = activeTab == tab;
    // The active colour wins over the hover colour, so the selected tab does not change under the
    // mouse.
    g.setColour (active ? activeTabFill : hoveredTab == tab ? hoveredTabFill : idleTabFill);
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);
    g.setColour (active ? juce::Colours::white : labelText);
    g.setFont (juce::Font (12.0f));
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void CreateFromScratchOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (frameFill);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (frameOutline);
    // Half a pixel inwards keeps the 1 px outline within the bounds instead of clipping its outer
    // half.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    paintTab (g, melodyTabBounds, "Melody", melodyTab);
    paintTab (g, chordsTabBounds, "Chords", chordsTab);
}

void CreateFromScratchOverlay::resized()
{
    // 12 px are kept free on each side. The clamps to 0 matter during a slide, when the overlay
    // can be smaller than its own margins.
    const int w = juce::jmax (0, getWidth() - 24);
    juce::Rectangle<int> area (12, 8, w, juce::jmax (0, getHeight() - 16));

    const auto titleRow = area.removeFromTop (22);
    // Clipping to the title row makes the button shrink away with the row at small heights.
    closeButton.setBounds (juce::Rectangle<int> (12 + w - 22, 9, 22, 20).getIntersection (titleRow));
    title.setBounds (titleRow.withTrimmedRight (22));

    area.removeFromTop (4);
    const auto tabRow = area.removeFromTop (24);
    // Two tabs with a 4 px gap; the chords tab takes the odd pixel, so a width of 401 gives 198
    // and 199.
    const int melodyWidth = juce::jmax (0, w / 2 - 2);
    melodyTabBounds = tabRow.withWidth (melodyWidth);
    chordsTabBounds = tabRow.withTrimmedLeft (melodyWidth + 4);

    // The bottom row is cut off before the viewport gets its area, so in a short overlay the rows
    // scroll while Generate stays in place.
    layOutBottomRow (area.removeFromBottom (32));
    area.removeFromTop (2);
    area.removeFromBottom (2);
    viewport.setBounds (area);

    // The open height is measured without a scroll bar, so that a slide through small heights,
    // where the bar narrows the rows and may wrap them, never moves its own goal.
    const int fullRowsHeight = layOutRows (area.getWidth(), false);
    // The 102 is all that surrounds the rows: margins 16, title 22, gap 4, tabs 24, gaps 4 and
    // bottom row 32. The melody tab at a row width of 400 wraps only its keys, giving 64 + 4 * 24
    // = 160 and a height of 262.
    preferredHeight = juce::jmax (98, fullRowsHeight) + 102;

    const bool scrolls = fullRowsHeight > area.getHeight();
    const int rowsWidth = scrolls ? juce::jmax (0, area.getWidth() - viewport.getScrollBarThickness()) : area.getWidth();
    // The second pass places the rows at the final width. The bar's narrowing can make more rows
    // wrap, so this height may exceed the measured one but not fall below it.
    contentHeight = layOutRows (rowsWidth, true);
    // At least as tall as the viewport, even when the rows need less.
    content.setSize (rowsWidth, juce::jmax (area.getHeight(), contentHeight));

    // An open overlay follows its new preferred height, while one that is closing keeps its goal
    // of 0 and is not pulled open again.
    if (isVisible() && targetHeight > 0)
        targetHeight = preferredHeight;
}

void CreateFromScratchOverlay::layOutBottomRow (juce::Rectangle<int> row)
{
    // Both selectors get the same bounds, since only one is visible. Two rows of 15 px chips and a
    // 2 px gap fill the 32 px row exactly.
    for (auto* count : { chordCount.get(), melodyCount.get() })
    {
        count->setBounds (row.withWidth (countSelectorWidth));
        count->setChipsPerRow (4);
        count->setChipHeight (15);
    }
    generateButton->setBounds (row.withTrimmedLeft (countSelectorWidth + 8));
}

// Returns the y at which the next row starts. With apply false it only computes, leaving the
// components untouched, so measuring and placing share the same arithmetic.
int CreateFromScratchOverlay::layOutChipRow (juce::Label& label, ChipSelector& chips, int y, int width, int wrapBelow, int perRow,
                                             int wrappedHeight, bool apply)
{
    const int controlWidth = juce::jmax (0, width - labelWidth);
    // A wrapBelow of 0 means the row never wraps, and perRow, also passed as 0 then, is not used
    // as a divisor. A width equal to the limit still fits on one line.
    const bool wraps = wrapBelow > 0 && controlWidth < wrapBelow;

    int height = rowHeight;
    if (wraps)
    {
        // Rounds up to whole rows: 12 keys at 6 per row give 17 / 6 = 2, and with 30 px chips a
        // height of 32 * 2 - 2 = 62.
        const int rows = ((int) chips.chips.size() + perRow - 1) / perRow;
        height = (wrappedHeight + 2) * rows - 2;
    }

    if (apply)
    {
        // The zeros undo an earlier wrap when the row has become wide enough again.
        chips.setChipsPerRow (wraps ? perRow : 0);
        chips.setChipHeight (wraps ? wrappedHeight : 0);
        label.setBounds (0, y, labelWidth, height);
        chips.setBounds (labelWidth, y, controlWidth, height);
    }
    return y + height + rowGap;
}

int CreateFromScratchOverlay::layOutBarsRhythmRow (int y, int width, bool apply)
{
    // Too narrow for the rhythm box beside the bars, the rhythm part takes a row of its own
    // below them, its label in the label column.
    const bool wraps = width - barsRowFixedWidth < rhythmBoxMinWidth;

    if (apply)
    {
        juce::Rectangle<int> row (0, y, width, rowHeight);
        // Positions 4 and 5 are Bars and Rhythm, in the order buildChordUI adds them.
        chordLabels[4]->setBounds (row.removeFromLeft (labelWidth));
        chordBars->setBounds (row.removeFromLeft (barsChipsWidth));
        if (wraps)
        {
            // Replaces what was left of the bars row with a full-width row below it.
            row = { 0, y + rowHeight + rowGap, width, rowHeight };
            chordLabels[5]->setBounds (row.removeFromLeft (labelWidth));
        }
        else
        {
            row.removeFromLeft (8);
            chordLabels[5]->setBounds (row.removeFromLeft (rhythmLabelWidth));
        }
        // The switch and its label are cut from the right first, and the rhythm box gets what
        // remains. At a row width of 400 on one line that is 120 px.
        const auto switchArea = row.removeFromRight (varySwitchWidth);
        varySwitch.setBounds (switchArea.withSizeKeepingCentre (switchArea.getWidth(), 18));
        varyLabel.setBounds (row.removeFromRight (varyLabelWidth));
        rhythmBox.setBounds (row);
    }
    // One or two rows of 24 px, in agreement with the placing above.
    return y + (wraps ? 2 : 1) * (rowHeight + rowGap);
}

// Handles the active tab only. resized calls it twice, first to measure and then to place, so with
// apply false it must not change any component.
int CreateFromScratchOverlay::layOutRows (int width, bool apply)
{
    int y = 0;
    if (activeTab == chordsTab)
    {
        y = layOutChipRow (*chordLabels[0], *chordKey, y, width, keyChipsWidth, 6, keyChipWidth, apply);
        y = layOutChipRow (*chordLabels[1], *chordMode, y, width, sixChipsWidth, 3, 24, apply);
        // The zeros keep the genre row on one line at every width.
        y = layOutChipRow (*chordLabels[2], *chordGenre, y, width, 0, 0, 0, apply);
        y = layOutChipRow (*chordLabels[3], *chordMood, y, width, sixChipsWidth, 3, 24, apply);
        y = layOutBarsRhythmRow (y, width, apply);
    }
    else
    {
        y = layOutChipRow (*melodyLabels[0], *melodyKey, y, width, keyChipsWidth, 6, keyChipWidth, apply);
        y = layOutChipRow (*melodyLabels[1], *melodyMode, y, width, 0, 0, 0, apply);
        y = layOutChipRow (*melodyLabels[2], *melodyLength, y, width, 0, 0, 0, apply);
        y = layOutChipRow (*melodyLabels[3], *melodyPhrase, y, width, phraseChipsWidth, 2, 24, apply);
        y = layOutChipRow (*melodyLabels[4], *melodyBars, y, width, 0, 0, 0, apply);
    }
    // The last row's lower edge plus the gap below it.
    return y;
}

// The components cannot be copied, so the struct refers to the overlay's own controls and must not
// be used after the overlay is gone.
CreateFromScratchOverlay::ChordControls CreateFromScratchOverlay::getChordControls() noexcept
{
    return { *chordKey, *chordMode, *chordGenre, *chordMood, *chordBars, *chordCount, rhythmBox, varySwitch };
}

// Refers to the live melody controls, with the same limit on its lifetime as getChordControls.
CreateFromScratchOverlay::MelodyControls CreateFromScratchOverlay::getMelodyControls() noexcept
{
    return { *melodyKey, *melodyMode, *melodyLength, *melodyPhrase, *melodyBars, *melodyCount };
}
