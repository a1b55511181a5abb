#include "ui/quick/ChordFitTab.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/GenerateRequestPlan.h"
#include "ui/quick/ChordFitResults.h"
#include "ui/views/MidiFileChooser.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/PianoRoll.h"
#include "ui/views/ProcessorPlayback.h"
#include "ui/widgets/ChipPainting.h"
#include "ui/widgets/IconFaces.h"

#include <BinaryData.h>

namespace
{
constexpr int margin = 8;
constexpr int maxCount = 4;
constexpr double fallbackTempo = 120.0;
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

double lastTimeStamp (const juce::MidiMessageSequence& sequence)
{
    return sequence.getNumEvents() > 0 ? sequence.getEventTime (sequence.getNumEvents() - 1) : 0.0;
}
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
    if (fileName.isNotEmpty() && event.x > getWidth() - 24 && onClear)
        onClear();
}

void ChordFitTab::ClickableDropZone::paint (juce::Graphics& g)
{
    const auto zone = getLocalBounds().toFloat().reduced (1.0f);
    constexpr float corner = 4.0f;

    if (dragOver)
    {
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

        const auto side = (float) juce::jmin (24, getHeight()) - 8.0f;
        const auto clearArea = juce::Rectangle<float> ((float) getWidth() - 24.0f, 0.0f, 24.0f, (float) getHeight());
        g.setColour (textColour);
        g.setFont (juce::Font (juce::jmax (8.0f, side)));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), clearArea.withSizeKeepingCentre (side, side),
                    juce::Justification::centred, false);
        return;
    }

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
    if (onClick)
        onClick();
}

void ChordFitTab::CountChipButton::paint (juce::Graphics& g)
{
    ChipPainting::paintChip (g, getLocalBounds(), selected, juce::Colour (0xff3d85c6));
    ChipPainting::paintChipText (g, getLocalBounds(), juce::String (value), selected, 14.0f);
}

//==============================================================================
ChordFitTab::GenerationCountSelector::GenerationCountSelector()
{
    label.setText ("Variations", juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (label);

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
    algoToggle.setOn (algoSectionExpanded);
    algoToggle.onToggle = [this] (bool expanded)
    {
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

    mappingModeCombo.addItem ("Nearest Note", 1);
    mappingModeCombo.addItem ("Root Only", 2);
    mappingModeCombo.setSelectedId (1, juce::sendNotificationAsync);
    mappingModeCombo.setTooltip ("How to map melody notes to chord tones");
    addAndMakeVisible (mappingModeCombo);

    updateAlgoSectionLabel();
}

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
    if (names.isEmpty() && algorithmCards[0]->isSelected)
        names.add ("None");

    algoSectionLabel.setText ("POST-PROCESSING" + (names.isEmpty() ? juce::String() : "    " + names.joinIntoString (", ")),
                              juce::dontSendNotification);
}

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

void ChordFitTab::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    dispatcher = std::make_unique<GenerateRequestDispatcher> (std::move (sender), maxCount);
}

void ChordFitTab::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        alertPresenter (title, message);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

//==============================================================================
bool ChordFitTab::takeChordReference (const ChordFitInputs::ChordReference& reference, const juce::String& sourceName)
{
    chordLengthTicks = -1.0;
    if (reference.read)
        logger().logDebug ("[ChordFit] Loaded from " + sourceName + ": " + reference.chordNames);

    chordData = reference.data;
    if (! reference.ok)
    {
        // Nothing of the previous reference is left, and every view says so.
        chordData = {};
        chordSequence.clear();
        chordTicksPerQuarter = 480;
        chordDropZone.fileName = {};
        refreshChordInput();
        alert ("Failed to Load",
               reference.tooLong.isNotEmpty() ? reference.tooLong : juce::String ("Could not detect chords in the file."));
        return false;
    }

    chordSequence = reference.sequence;
    chordTicksPerQuarter = reference.ticksPerQuarter;
    chordDropZone.fileName = sourceName;
    refreshChordInput();
    logger().logInfo ("ChordFitTab: Loaded chord reference from " + sourceName + ", " + juce::String ((int) chordData.chords.size())
                      + " chords detected");
    return true;
}

void ChordFitTab::loadChordFile (const juce::File& file)
{
    takeChordReference (ChordFitInputs::readChordFile (file, ProcessorPlayback::hostTempo (processor)), file.getFileName());
}

void ChordFitTab::loadMelodyFile (const juce::File& file)
{
    const auto melody = ChordFitInputs::readMelodyFile (file);
    if (! melody.ok)
    {
        alert ("Failed to Load", "Could not read the MIDI file.");
        return;
    }

    melodySequence = melody.sequence;
    melodyTicksPerQuarter = melody.ticksPerQuarter;
    melodyLengthTicks = melodyLengthSeconds = -1.0;
    melodyDropZone.fileName = file.getFileName();
    refreshMelodyInput();
    logger().logInfo ("ChordFitTab: Loaded melody from " + file.getFileName() + ", " + juce::String (melodySequence.getNumEvents())
                      + " events");
}

void ChordFitTab::browseForChordFile()
{
    browseFor ("Select Chord Progression MIDI", [this] (const juce::File& file) { loadChordFile (file); });
}

void ChordFitTab::browseForMelodyFile()
{
    browseFor ("Select Melody MIDI", [this] (const juce::File& file) { loadMelodyFile (file); });
}

void ChordFitTab::browseFor (const juce::String& title, std::function<void (const juce::File&)> load)
{
    const auto folder = MidiFileChooser::lastImportFolder();
    auto onChosen = [safeTab = juce::Component::SafePointer<ChordFitTab> (this), load] (const juce::File& file)
    {
        if (safeTab == nullptr || ! file.existsAsFile())
            return;

        MidiFileChooser::rememberImportFolderOf (file);
        load (file);
    };

    if (fileChooserLauncher)
    {
        fileChooserLauncher (title, folder, onChosen);
        return;
    }

    MidiFileChooser::launch (title, folder, onChosen);
}

juce::MidiBuffer ChordFitTab::recordingSource() const
{
    return pianoRoll != nullptr ? pianoRoll->getLoopRegionMidiData() : processor.copyMasterTake();
}

void ChordFitTab::useRecordingAsMelody()
{
    if (processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto source = recordingSource();
    if (source.isEmpty())
    {
        alert ("No MIDI Data", "The recording is empty.");
        return;
    }

    const auto takeTempo = processor.getRecordingTempo() > 0.0 ? processor.getRecordingTempo() : fallbackTempo;
    melodySequence = ChordFitInputs::ticksFromSamples (source, processor.getUsableSampleRate(), takeTempo);
    melodyTicksPerQuarter = ChordFitInputs::recordingTicksPerQuarter;

    melodyLengthTicks = melodyLengthSeconds = -1.0;
    if (pianoRoll != nullptr && pianoRoll->getModel().getLoopLength() > 0.0)
    {
        const auto rollTempo = pianoRoll->getModel().getTempo();
        melodyLengthSeconds = pianoRoll->getModel().getLoopLength();
        melodyLengthTicks =
            (rollTempo > 0.0 ? rollTempo : takeTempo) / 60.0 * melodyLengthSeconds * ChordFitInputs::recordingTicksPerQuarter;
    }

    melodyDropZone.fileName = "Recording";
    refreshMelodyInput();
}

void ChordFitTab::useRecordingAsChords()
{
    if (processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    chordLengthTicks = -1.0;
    const auto source = recordingSource();
    const auto takeTempo = processor.getRecordingTempo();
    double lengthTicks = -1.0;
    if (pianoRoll != nullptr && pianoRoll->getModel().getLoopLength() > 0.0)
    {
        const auto rollTempo = pianoRoll->getModel().getTempo();
        const auto beatsPerSecond = rollTempo > 0.0 ? rollTempo / 60.0 : (takeTempo > 0.0 ? takeTempo / 60.0 : 2.0);
        lengthTicks = pianoRoll->getModel().getLoopLength() * beatsPerSecond * ChordFitInputs::recordingTicksPerQuarter;
    }

    if (source.isEmpty())
    {
        alert ("No MIDI Data", "The recording is empty.");
        return;
    }

    // Read as the file a chord file would be, without writing one.
    const auto asFile =
        ChordFitInputs::recordingAsFile (source, processor.getUsableSampleRate(), takeTempo > 0.0 ? takeTempo : fallbackTempo, lengthTicks);
    if (! takeChordReference (ChordFitInputs::chordsOf (asFile, takeTempo > 0.0 ? takeTempo : fallbackTempo), "Recording"))
        return;

    if (lengthTicks > 0.0)
    {
        chordLengthTicks = lengthTicks;
        ChordFitInputs::stretchTo (chordData, lengthTicks);
    }

    refreshChordInput();
}

void ChordFitTab::clearChords()
{
    chordData = {};
    chordSequence.clear();
    chordLengthTicks = -1.0;
    chordDropZone.fileName = {};
    refreshChordInput();
}

void ChordFitTab::clearMelody()
{
    melodySequence.clear();
    melodyLengthTicks = melodyLengthSeconds = -1.0;
    melodyDropZone.fileName = {};
    refreshMelodyInput();
}

void ChordFitTab::refreshChordInput()
{
    chordDropZone.repaint();
    updateChordThumbnail();
    updateChordSectionLabel();
    updateGenerateButtonState();
}

void ChordFitTab::refreshMelodyInput()
{
    melodyDropZone.repaint();
    updateMelodyThumbnail();
    updateMelodySectionLabel();
    updateGenerateButtonState();
}

double ChordFitTab::chordLabelLength() const
{
    return chordLengthTicks > 0.0 ? chordLengthTicks : (double) chordData.totalLengthTicks;
}

void ChordFitTab::updateChordSectionLabel()
{
    const auto text = chordData.chords.empty()
        ? juce::String ("CHORD REFERENCE")
        : "CHORD REFERENCE (" + ChordFitInputs::barsText (chordLabelLength(), chordData.ticksPerQuarter) + " bars)";
    chordSectionLabel.setText (text, juce::dontSendNotification);
}

void ChordFitTab::updateMelodySectionLabel()
{
    const auto length = melodyLengthTicks > 0.0 ? melodyLengthTicks : lastTimeStamp (melodySequence);
    const auto text = melodySequence.getNumEvents() == 0
        ? juce::String ("MELODY TO TRANSFORM")
        : "MELODY TO TRANSFORM (" + ChordFitInputs::barsText (length, melodyTicksPerQuarter) + " bars)";
    melodySectionLabel.setText (text, juce::dontSendNotification);
}

void ChordFitTab::updateChordThumbnail()
{
    if (chordSequence.getNumEvents() > 0)
    {
        chordThumbnail.setMidiFile (ChordFitInputs::asFile (chordSequence, chordTicksPerQuarter));
        chordThumbnail.loopStart = 0.0;
        chordThumbnail.loopEnd = juce::jmax (0.0, chordLabelLength());
    }
    else
    {
        chordThumbnail.setMidiBuffer ({}, 44100.0, fallbackTempo);
        chordThumbnail.loopStart = chordThumbnail.loopEnd = 0.0;
    }
    chordThumbnail.repaint();
}

void ChordFitTab::updateMelodyThumbnail()
{
    if (melodySequence.getNumEvents() > 0)
    {
        melodyThumbnail.setMidiFile (ChordFitInputs::asFile (melodySequence, melodyTicksPerQuarter));
        melodyThumbnail.loopStart = 0.0;
        melodyThumbnail.loopEnd = juce::jmax (0.0, melodyLengthTicks);
    }
    else
    {
        melodyThumbnail.setMidiBuffer ({}, 44100.0, fallbackTempo);
        melodyThumbnail.loopStart = melodyThumbnail.loopEnd = 0.0;
    }
    melodyThumbnail.repaint();
}

void ChordFitTab::updateGenerateButtonState()
{
    const auto numChords = (int) chordData.chords.size();
    const auto numEvents = melodySequence.getNumEvents();
    generateButton.setEnabled (! busy && numChords > 0 && numEvents > 0);
    logger().logDebug ("ChordFitTab: updateGenerateButtonState chords=" + juce::String (numChords)
                       + " melodyEvents=" + juce::String (numEvents));
}

//==============================================================================
juce::StringArray ChordFitTab::selectedAlgorithmIds() const
{
    juce::StringArray ids;
    for (int i = 1; i < algorithmCards.size(); ++i)
        if (algorithmCards[i]->isSelected)
            ids.add (algorithmCards[i]->id);
    return ids;
}

void ChordFitTab::onGenerateClicked()
{
    if (busy)
        return;

    if (chordData.chords.empty())
    {
        alert ("No Chord Reference", "Please load a chord progression first.");
        return;
    }

    if (melodySequence.getNumEvents() == 0)
    {
        alert ("No Melody", "Please load or record a melody first.");
        return;
    }

    busy = true;
    clickArmed = false;
    generateButton.setEnabled (false);
    generateButton.setText ("Processing...");

    const auto mode = ChordFit::modeForComboId (mappingModeCombo.getSelectedId());
    const auto mapped = ChordFit::applyChordFit (melodySequence, melodyTicksPerQuarter, chordData, mode);
    logger().logInfo (juce::String ("ChordFitTab: Applied chord fit, mode=") + ChordFit::logName (mode) + ", input events="
                      + juce::String (melodySequence.getNumEvents()) + ", output events=" + juce::String (mapped.getNumEvents()));

    const auto ids = selectedAlgorithmIds();
    const auto count = countSelector.selectedCount;
    const auto timing =
        ChordFitResults::makeTiming (mapped, melodyTicksPerQuarter, melodyLengthTicks, melodyLengthSeconds,
                                     processor.getCurrentSampleRate(), processor.getHostTempo(), processor.getRecordingTempo());

    if (count > 0 && (ids.isEmpty() || algorithmCards[0]->isSelected))
    {
        const auto now = juce::Time::getCurrentTime();
        juce::Array<Generation> results;
        for (int i = 1; i <= count; ++i)
            results.add (ChordFitResults::directResult (i, timing, now));
        ChordFitResults::makeNamesUnique (results, processor.getGenerationManager());
        clickArmed = processor.addAndArmGenerations (results);
    }

    if (ids.isEmpty())
    {
        finishClick();
        return;
    }

    auto* params = new juce::DynamicObject();
    params->setProperty ("loopDurationSeconds", timing.recordingSeconds);
    const juce::var parameters (params);

    std::vector<GenerateRequestPlan::Request> requests;
    for (int i = 0; i < count; ++i)
        requests.push_back ({ ids, parameters });

    // The dispatcher goes with this tab, and drops what completes after it.
    const auto hostSeconds = timing.hostSeconds;
    dispatcher->dispatch (
        timing.recordingBuffer, std::move (requests),
        [this, hostSeconds] (juce::Array<Generation> results) { addRunResults (std::move (results), hostSeconds); },
        [this] (const GenerateRequestDispatcher::ClickSummary& summary)
        {
            finishClick();
            if (summary.numGenerations == 0)
                alert ("Generation Failed", "No variations were generated.");
        });
}

void ChordFitTab::addRunResults (juce::Array<Generation> results, double hostSeconds)
{
    for (auto& result : results)
        ChordFitResults::markRunResult (result, hostSeconds);
    ChordFitResults::makeNamesUnique (results, processor.getGenerationManager());

    if (! clickArmed)
        clickArmed = processor.addAndArmGenerations (results);
    else
        processor.addGenerations (results);
}

void ChordFitTab::finishClick()
{
    busy = false;
    generateButton.setText ("GENERATE");
    updateGenerateButtonState();
}

//==============================================================================
ChordFitTab::DragTarget ChordFitTab::targetFor (int x, int y) const
{
    const juce::Point<int> point (x, y);
    if (melodyDropZone.getBounds().expanded (10).contains (point))
        return melodyTarget;
    if (chordDropZone.getBounds().expanded (10).contains (point))
        return chordTarget;
    return x < getWidth() / 2 ? chordTarget : melodyTarget;
}

bool ChordFitTab::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (MidiFileImport::hasMidiFileName (path))
            return true;
    return false;
}

void ChordFitTab::setDragTarget (DragTarget target)
{
    dragTarget = target;
    chordDropZone.dragOver = target == chordTarget;
    melodyDropZone.dragOver = target == melodyTarget;
    chordDropZone.repaint();
    melodyDropZone.repaint();
}

void ChordFitTab::resetDrag()
{
    setDragTarget (noTarget);
    dragActive = false;
}

void ChordFitTab::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
        return;
    dragActive = true;
    setDragTarget (targetFor (x, y));
}

void ChordFitTab::fileDragMove (const juce::StringArray&, int x, int y)
{
    if (dragActive && targetFor (x, y) != dragTarget)
        setDragTarget (targetFor (x, y));
}

void ChordFitTab::fileDragExit (const juce::StringArray&)
{
    resetDrag();
}

void ChordFitTab::filesDropped (const juce::StringArray& files, int x, int y)
{
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (! MidiFileImport::hasMidiFileName (path) || ! file.existsAsFile())
            continue;

        if (targetFor (x, y) == melodyTarget)
            loadMelodyFile (file);
        else
            loadChordFile (file);
        break;
    }
    resetDrag();
}

//==============================================================================
void ChordFitTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

void ChordFitTab::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const auto w = area.getWidth();

    auto header = area.removeFromTop (22);
    helpButton.setBounds (header.removeFromRight (24));
    header.removeFromRight (4);
    chordSectionLabel.setBounds (header.removeFromLeft (header.getWidth() / 2 - 4));
    header.removeFromLeft (8 + 6);
    melodySectionLabel.setBounds (header);

    area.removeFromTop (2);
    auto inputs = area.removeFromTop (70);
    auto chordColumn = inputs.removeFromLeft (juce::jmin (w, w / 2 - 4));
    inputs.removeFromLeft (8);
    const auto layColumn =
        [] (juce::Rectangle<int> column, Thumbnail& thumbnail, ChordFitIconButton& load, juce::TextButton& record, ClickableDropZone& zone)
    {
        thumbnail.setBounds (column.removeFromTop (40));
        column.removeFromTop (2);
        auto row = column.removeFromTop (26);
        load.setBounds (row.removeFromLeft (26));
        row.removeFromLeft (4);
        record.setBounds (row.removeFromLeft (85));
        row.removeFromLeft (4);
        zone.setBounds (row);
    };
    layColumn (chordColumn, chordThumbnail, chordLoadButton, chordRecordButton, chordDropZone);
    layColumn (inputs, melodyThumbnail, melodyLoadButton, melodyRecordButton, melodyDropZone);

    area.removeFromTop (4);
    auto mappingRow = area.removeFromTop (22);
    mappingLabel.setBounds (mappingRow.removeFromLeft (55));
    mappingModeCombo.setBounds (mappingRow.removeFromLeft (110));

    area.removeFromTop (4);
    auto toggleRow = area.removeFromTop (22);
    algoToggle.setBounds (toggleRow.removeFromLeft (36).withSizeKeepingCentre (36, 18));
    toggleRow.removeFromLeft (6);
    algoSectionLabel.setBounds (toggleRow);

    area.removeFromTop (2);
    for (auto* card : algorithmCards)
        card->setVisible (algoSectionExpanded);
    clearSelectionsButton->setVisible (algoSectionExpanded);
    if (algoSectionExpanded)
    {
        const auto top = area.getY();
        for (int i = 0; i < algorithmCards.size(); ++i)
            algorithmCards[i]->setBounds (margin + 69 * (i % 4), top + 69 * (i / 4), 65, 65);
        clearSelectionsButton->setBounds (284, top + 20, 16, 16);
        area.removeFromTop (138);
    }

    area.removeFromTop (4);
    auto bottom = area.removeFromTop (36);
    countSelector.setBounds (bottom.removeFromLeft (110));
    bottom.removeFromLeft (8);
    generateButton.setBounds (bottom);
}
