/*
 * Builds the ChordFit tab's controls, paints its drop zones and count chips, and words the
 * post-processing header. The constructor creates the controls and gives the buttons callbacks
 * into the tab, so a click runs a tab method that changes the state and refreshes the views. The
 * header text depends on the expanded flag and the cards' selection, and it reads the first card
 * directly, so the cards must exist before it is made. What a zone or chip displays is mostly set
 * from outside: file name and drag flag by the tab, selection by the count row.
 */
#include "ui/quick/ChordFitTab.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/widgets/ChipPainting.h"
#include "ui/widgets/IconFaces.h"

#include <BinaryData.h>

namespace
{
// The one limit behind the number of chips, the clamp in select() and the maximum handed to the
// request dispatcher, so the three change together.
constexpr int maxCount = 4;
const auto textColour = juce::Colour (0xffe0e0e0);
const auto lightTextColour = juce::Colour (0xffe8e8e8);
const auto orange = juce::Colour (0xffff8c00);
const auto outlineColour = juce::Colour (0xff3a3a3a);
const auto faceColour = juce::Colour (0xff2a2a2a);
const auto hoverFaceColour = juce::Colour (0xff353535);

OVLogger& logger()
{
    return *OVLogger::getInstance();
}

// One row of the post-processing table. A null image makes setupAlgorithmSection() draw the
// picture itself, and imageSize is then not read.
struct CardSpec
{
    const char* id;
    const char* shortName;
    const char* fullName;
    const char* description;
    const char* icon;
    juce::uint32 colour;
    const char* image;
    int imageSize;
};

// Row order is card order, and the first row must stay the "none" card: it is selected at start,
// and updateAlgoSectionLabel() treats index 0 as no processing and lists the others from index 1.
const CardSpec cardSpecs[] = {
    { "none", "None", "No Processing", "Apply only ChordFit without additional processing.", "", 0xffe0e0e0, nullptr, 0 },
    { "chordmelodyshuffle", "Shuffle", "Chord Melody Shuffle", "Shuffles notes while preserving harmony.", "Sh", 0xfff59e0b,
      BinaryData::icon_shuffle_png, BinaryData::icon_shuffle_pngSize },
    { "melodyvariationmarkov", "Var. Markov", "Variation Markov", "Creates melodic variations using probability chains.", "M", 0xffef4444,
      BinaryData::icon_variation_M_png, BinaryData::icon_variation_M_pngSize },
    { "melodyvariationy", "Variation Y", "Variation Y of Melody", "Generates melodic variations.", "Y", 0xff22c55e,
      BinaryData::icon_variation_Y_png, BinaryData::icon_variation_Y_pngSize },
    { "acidbass", "Acid", "Acid Pattern Generator", "Creates 303-style rolling basslines.", "A", 0xffec4899, BinaryData::icon_acid_png,
      BinaryData::icon_acid_pngSize },
    { "chordgen", "Gen. Chords", "Chord Generator", "Harmonizes melodies with chord voicings.", "C", 0xff06b6d4,
      BinaryData::icon_chords_png, BinaryData::icon_chords_pngSize },
    { "bassfromchord", "Extract Bass", "Extract Bass from Chords", "Generates bass lines from chord progressions.", "B", 0xff8b5cf6,
      BinaryData::icon_chord2bass_png, BinaryData::icon_chord2bass_pngSize },
    { "motifextractor", "Extract Motif", "Extract Motif", "Extracts and arranges melodic motifs.", "Mo", 0xffff6b35,
      BinaryData::icon_motif_png, BinaryData::icon_motif_pngSize },
};

/** The "no processing" card's picture: a circle with a bar through it. */
juce::Image noProcessingImage()
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.drawEllipse (4.0f, 4.0f, 24.0f, 24.0f, 1.5f);
    g.drawLine (11.2f, 16.0f, 20.8f, 16.0f, 1.5f);
    return image;
}

void styleSectionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centredLeft);
}

const char* const helpLines[] = {
    "ChordFit transforms a melody to fit a chord progression.",
    "",
    "1. Load CHORD REFERENCE: Drop a MIDI file with chords or use your recording",
    "2. Load MELODY: Drop a MIDI melody file or use your recording",
    "3. Select Mapping Mode:",
    "   - Nearest Note: Maps to closest chord tone",
    "   - Root Only: Maps all notes to chord root",
    "4. Optional: Select post-processing algorithms",
    "5. Click GENERATE to create variations",
};
} // namespace

//==============================================================================
ChordFitTab::ClickableDropZone::ClickableDropZone() = default;

ChordFitTab::ClickableDropZone::~ClickableDropZone() = default;

void ChordFitTab::ClickableDropZone::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ChordFitTab::ClickableDropZone::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ChordFitTab::ClickableDropZone::mouseDown (const juce::MouseEvent& event)
{
    // A press clears in the right 24 pixels, the strip where paint() centres the cross; in a zone
    // 200 pixels wide that is x from 177 on. The zone leaves fileName alone here: the tab's
    // onClear handler empties it together with the data it stands for.
    if (fileName.isNotEmpty() && event.x > getWidth() - 24 && onClear)
        onClear();
}

void ChordFitTab::ClickableDropZone::paint (juce::Graphics& g)
{
    // Pulled in by one pixel so that the 2 pixel outline of a drag, half of which lies outside its
    // path, still fits inside the component.
    const auto zone = getLocalBounds().toFloat().reduced (1.0f);
    constexpr float corner = 4.0f;

    if (dragOver)
    {
        // Orange at alpha 0x33, a fifth. It tints an empty zone; a filled one paints its opaque
        // face over the same area next and shows the drag by its outline.
        g.setColour (juce::Colour (0x33ff8c00));
        g.fillRoundedRectangle (zone, corner);
    }

    g.setFont (juce::Font (11.0f));
    if (fileName.isNotEmpty())
    {
        g.setColour (hovered && ! dragOver ? hoverFaceColour : faceColour);
        g.fillRoundedRectangle (zone, corner);
        g.setColour (dragOver ? orange : outlineColour);
        g.drawRoundedRectangle (zone, corner, dragOver ? 2.0f : 1.0f);

        g.setColour (lightTextColour);
        g.drawText (fileName, juce::Rectangle<int> (9, 1, getWidth() - 38, getHeight() - 2), juce::Justification::centredLeft, true);

        // The cross shrinks in low zones: a height of 24 or more gives a side of 16, a height of
        // 18 gives 10. The font size has a floor of 8 because side can reach 0 or less.
        const auto side = (float) juce::jmin (24, getHeight()) - 8.0f;
        const auto clearArea = juce::Rectangle<float> ((float) getWidth() - 24.0f, 0.0f, 24.0f, (float) getHeight());
        g.setColour (textColour);
        g.setFont (juce::Font (juce::jmax (8.0f, side)));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), clearArea.withSizeKeepingCentre (side, side),
                    juce::Justification::centred, false);
        return;
    }

    // The pattern is 4 pixels on and 4 off, and the last argument counts array entries, not pairs.
    // createDashedStroke() yields the dashes as a closed shape, hence fillPath() rather than
    // strokePath().
    juce::Path outline;
    outline.addRoundedRectangle (zone, corner);
    juce::Path dashed;
    const float dashes[] = { 4.0f, 4.0f };
    juce::PathStrokeType (dragOver ? 2.0f : 1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (hovered || dragOver ? orange : outlineColour);
    g.fillPath (dashed);

    g.setColour (dragOver ? orange : textColour);
    g.drawText ("Drop MIDI file", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
ChordFitTab::CountChipButton::CountChipButton() = default;

ChordFitTab::CountChipButton::~CountChipButton() = default;

void ChordFitTab::CountChipButton::mouseDown (const juce::MouseEvent&)
{
    // Acts on the press, not the release, and leaves `selected` alone: the row's select() sets it
    // on all chips so that exactly one is lit.
    if (onClick)
        onClick();
}

void ChordFitTab::CountChipButton::paint (juce::Graphics& g)
{
    ChipPainting::paintChip (g, getLocalBounds(), selected, juce::Colour (0xff3d85c6));
    ChipPainting::paintChipText (g, *this, juce::String (value), selected, 14.0f);
}

//==============================================================================
ChordFitTab::GenerationCountSelector::GenerationCountSelector()
{
    label.setText ("Variations", juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (label);

    // Each value is one above its index, and chip 0 starts selected to match selectedCount's
    // initial 1. The lambda copies i, so each chip keeps its own number, and `this` stays valid
    // because the row owns its chips.
    for (int i = 0; i < maxCount; ++i)
    {
        auto* chip = chips.add (std::make_unique<CountChipButton>());
        chip->value = i + 1;
        chip->selected = i == 0;
        chip->onClick = [this, i] { select (i + 1); };
        addAndMakeVisible (chip);
    }
}

ChordFitTab::GenerationCountSelector::~GenerationCountSelector() = default;

void ChordFitTab::GenerationCountSelector::select (int count)
{
    // Counts out of range are limited, so 0 selects 1 and 9 selects 4. The pass below clears the
    // old choice while setting the new one, and repaints just the chips that change.
    selectedCount = juce::jlimit (1, maxCount, count);
    for (auto* chip : chips)
    {
        const auto shouldBeSelected = chip->value == selectedCount;
        if (chip->selected != shouldBeSelected)
        {
            chip->selected = shouldBeSelected;
            chip->repaint();
        }
    }
}

void ChordFitTab::GenerationCountSelector::resized()
{
    // The chips sit right under the label, 24 wide with gaps of 2, so they start at 0, 26, 52 and
    // 78. The whole row needs 102 by 38 pixels.
    const auto labelHeight = juce::jmin (getHeight(), 14);
    label.setBounds (0, 0, getWidth(), labelHeight);
    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setBounds (26 * i, labelHeight, 24, 24);
}

//==============================================================================
ChordFitTab::ChordFitTab (OrvantisAudioProcessor& p) : processor (p)
{
    logger().logDebug ("ChordFitTab: Initializing");

    helpButton.setTooltip ("Show ChordFit help");
    helpButton.onClick = [this] { showHelp(); };
    addAndMakeVisible (helpButton);

    setupInputSections();
    setupAlgorithmSection();

    addAndMakeVisible (countSelector);

    generateButton.setTooltip ("Apply chord fit and generate variations");
    generateButton.onClick = [this] { onGenerateClicked(); };
    addAndMakeVisible (generateButton);

    // Goes through the public setter so that a dispatcher exists from construction on; a later
    // call can still replace it.
    setRequestSender (GenerateRequestDispatcher::senderFor (processor));

    updateGenerateButtonState();
    logger().logDebug ("ChordFitTab: Initialized");
}

ChordFitTab::~ChordFitTab() = default;

void ChordFitTab::setupInputSections()
{
    const auto loadIcon = juce::ImageCache::getFromMemory (BinaryData::icon_load_png, BinaryData::icon_load_pngSize);

    styleSectionLabel (chordSectionLabel, "CHORD REFERENCE");
    addAndMakeVisible (chordSectionLabel);
    chordLoadButton.icon = loadIcon;
    chordLoadButton.setTooltip ("Load MIDI file");
    chordLoadButton.onClick = [this] { browseForChordFile(); };
    addAndMakeVisible (chordLoadButton);
    chordRecordButton.setTooltip ("Use current recording as chord reference");
    chordRecordButton.onClick = [this] { useRecordingAsChords(); };
    addAndMakeVisible (chordRecordButton);
    chordDropZone.onClear = [this] { clearChords(); };
    addAndMakeVisible (chordDropZone);
    addAndMakeVisible (chordThumbnail);

    styleSectionLabel (melodySectionLabel, "MELODY TO TRANSFORM");
    addAndMakeVisible (melodySectionLabel);
    melodyLoadButton.icon = loadIcon;
    melodyLoadButton.setTooltip ("Load MIDI file");
    melodyLoadButton.onClick = [this] { browseForMelodyFile(); };
    addAndMakeVisible (melodyLoadButton);
    melodyRecordButton.setTooltip ("Use current recording as melody input");
    melodyRecordButton.onClick = [this] { useRecordingAsMelody(); };
    addAndMakeVisible (melodyRecordButton);
    melodyDropZone.onClear = [this] { clearMelody(); };
    addAndMakeVisible (melodyDropZone);
    addAndMakeVisible (melodyThumbnail);
}

void ChordFitTab::setupAlgorithmSection()
{
    styleSectionLabel (algoSectionLabel, "POST-PROCESSING");
    addAndMakeVisible (algoSectionLabel);

    algoToggle.setTooltip ("Show/hide post-processing cards");
    // Set before onToggle is installed, so the handler below cannot run while the cards are still
    // missing.
    algoToggle.setOn (algoSectionExpanded);
    algoToggle.onToggle = [this] (bool expanded)
    {
        // Opening or closing the section leaves the tab's size as it is, so JUCE calls no
        // resized() by itself. It is called here, after the new flag is stored.
        algoSectionExpanded = expanded;
        updateAlgoSectionLabel();
        resized();
        repaint();
    };
    addAndMakeVisible (algoToggle);

    for (const auto& spec : cardSpecs)
    {
        auto* card = algorithmCards.add (std::make_unique<AlgorithmButton> (spec.id, spec.shortName, spec.fullName, spec.description,
                                                                            spec.icon, juce::Colour (spec.colour)));
        if (algorithmCards.size() == 1)
            card->setSelected (true); // before any callback is installed: nothing is told
        card->image = spec.image != nullptr ? juce::ImageCache::getFromMemory (spec.image, spec.imageSize) : noProcessingImage();
        card->showSettingsButton = false;
        card->onToggle = [this] (bool) { updateAlgoSectionLabel(); };
        addChildComponent (card);
    }

    clearSelectionsButton = std::make_unique<juce::DrawableButton> ("clearSelections", juce::DrawableButton::ImageOnButtonBackground);
    IconFaces::apply (*clearSelectionsButton, IconFaces::cross);
    clearSelectionsButton->setTooltip ("Clear all algorithm selections");
    clearSelectionsButton->onClick = [this] { clearCardSelections(); };
    addChildComponent (*clearSelectionsButton);

    mappingLabel.setText ("Mapping:", juce::dontSendNotification);
    mappingLabel.setFont (juce::Font (11.0f));
    mappingLabel.setColour (juce::Label::textColourId, lightTextColour);
    addAndMakeVisible (mappingLabel);

    // Ids start at 1 because a combo box uses 0 for "nothing selected". Code that reads the mode
    // by id depends on these two numbers.
    mappingModeCombo.addItem ("Nearest Note", 1);
    mappingModeCombo.addItem ("Root Only", 2);
    mappingModeCombo.setSelectedId (1, juce::sendNotificationAsync);
    mappingModeCombo.setTooltip ("How to map melody notes to chord tones");
    addAndMakeVisible (mappingModeCombo);

    // Has to follow the loop above, because a collapsed header looks at card 0.
    updateAlgoSectionLabel();
}

// Open, the header just calls the step optional. Collapsed, it stands in for the hidden cards by
// listing the selected ones: Shuffle and Acid give "POST-PROCESSING    Shuffle, Acid".
void ChordFitTab::updateAlgoSectionLabel()
{
    if (algoSectionExpanded)
    {
        algoSectionLabel.setText ("POST-PROCESSING (optional)", juce::dontSendNotification);
        return;
    }

    juce::StringArray names;
    for (int i = 1; i < algorithmCards.size(); ++i)
        if (algorithmCards[i]->isSelected)
            names.add (algorithmCards[i]->shortName);
    // The first card is named just when no other is selected. With no card selected at all, the
    // bare heading remains.
    if (names.isEmpty() && algorithmCards[0]->isSelected)
        names.add ("None");

    algoSectionLabel.setText ("POST-PROCESSING" + (names.isEmpty() ? juce::String() : "    " + names.joinIntoString (", ")),
                              juce::dontSendNotification);
}

// Clears the first card along with the rest, so the result is no selection at all rather than a
// return to "none".
void ChordFitTab::clearCardSelections()
{
    // setSelected tells each card's onToggle, which refreshes the header each time.
    for (auto* card : algorithmCards)
        card->setSelected (false);
    updateAlgoSectionLabel();
}

void ChordFitTab::showHelp()
{
    juce::StringArray lines;
    for (const auto* line : helpLines)
        lines.add (line);
    helpOverlay.links.clear();
    helpOverlay.showFor (*this, &helpButton, lines.joinIntoString ("\n"));
    // Asked for after showFor(), since JUCE gives keyboard focus just to a component that is
    // showing.
    helpOverlay.grabKeyboardFocus();
}

//==============================================================================
void ChordFitTab::setAlertPresenter (AlertPresenter presenter)
{
    alertPresenter = std::move (presenter);
}

void ChordFitTab::setFileChooserLauncher (FileChooserLauncher launcher)
{
    fileChooserLauncher = std::move (launcher);
}

// Builds a new dispatcher around the sender, and the assignment destroys the previous one along
// with any state it held.
void ChordFitTab::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    dispatcher = std::make_unique<GenerateRequestDispatcher> (std::move (sender), maxCount);
}

// The default box is asynchronous and returns at once, so callers cannot wait for an answer here.
// They bring the tab's state in order before calling, or return straight after.
void ChordFitTab::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        alertPresenter (title, message);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}
