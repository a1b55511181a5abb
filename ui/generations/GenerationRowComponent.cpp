#include "ui/generations/GenerationRowComponent.h"

#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/widgets/RoundButtonLook.h"

#include <BinaryData.h>

namespace
{
juce::String firstEight (const juce::String& id)
{
    return id.substring (0, 8);
}

bool within (juce::Rectangle<int> area, juce::Point<int> p)
{
    return area.contains (p);  // left and top edges inside, right and bottom outside
}
} // namespace

GenerationRowComponent::GenerationRowComponent (GenerationsTable& owner, GenerationPlaybackController& controller)
    : table (owner),
      playback (controller),
      duplicateButton ("Duplicate", BinaryData::icon_copy_png, BinaryData::icon_copy_pngSize),
      reuseButton ("Re-Use", BinaryData::icon_copy2pianoroll_png, BinaryData::icon_copy2pianoroll_pngSize),
      regenerateButton ("Regenerate", BinaryData::icon_regenerate_png, BinaryData::icon_regenerate_pngSize)
{
    thumbnail.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (thumbnail);

    pianoRoll.setGenerationView (true);
    pianoRoll.setProcessor (&playback.getProcessor());
    pianoRoll.hideFileButtons();
    pianoRoll.setLoopRegionChangedHandler ([this] { loopRegionChanged(); });
    pianoRoll.setDetectChordsHandler ([this] { detectChords(); });
    addChildComponent (pianoRoll);

    duplicateButton.setTooltip ("Create a copy of this generation");
    reuseButton.setTooltip ("Send MIDI to input piano roll");
    regenerateButton.setTooltip ("Create new variation with same algorithm");
    duplicateButton.onClick = [this] { duplicate(); };
    reuseButton.onClick = [this] { reuse(); };
    regenerateButton.onClick = [this] { regenerate(); };
    addAndMakeVisible (duplicateButton);
    addAndMakeVisible (reuseButton);
    addAndMakeVisible (regenerateButton);

    receiverChips.onSelectionChanged = [this] (const juce::String& uuid) { routeTo (uuid); };
    addChildComponent (receiverChips);
}

GenerationRowComponent::~GenerationRowComponent()
{
    stopTimer();
}

//==============================================================================
double GenerationRowComponent::getLoopLengthSeconds() const
{
    const auto length = pianoRoll.getModel().getLoopLength();
    return length > 0.0 ? length : pianoRoll.getModel().getLengthSeconds();
}

GenerationPlaybackController::Clip GenerationRowComponent::getPlaybackClip() const
{
    return { generationId, getLoopMidi(), getLoopLengthSeconds(), pianoRoll.getModel().getSampleRate(), pianoRoll.getModel().getLoopStart(), pianoRoll.getModel().getLoopEnd() };
}

bool GenerationRowComponent::isArmedHere() const
{
    return generation != nullptr && playback.isArmed (generation->id);
}

bool GenerationRowComponent::isPlayingHere() const
{
    return generation != nullptr && playback.isPlayingHere (rowIndex, *generation);
}

//==============================================================================
void GenerationRowComponent::update (const Generation* newGeneration, int newRowIndex, bool isExpanded)
{
    const auto isNewBinding = newGeneration == nullptr || generationId.isEmpty() || newGeneration->id != generationId;
    generation = newGeneration;
    generationId = newGeneration != nullptr ? newGeneration->id : juce::String();
    rowIndex = newRowIndex;
    expanded = isExpanded;

    if (generation != nullptr)
        bindGeneration (isNewBinding);

    duplicateButton.setVisible (expanded);
    reuseButton.setVisible (expanded);
    pianoRoll.setVisible (expanded);
    regenerateButton.setVisible (expanded && generation != nullptr && generation->algorithmName.isNotEmpty()
                                 && ! generation->transformationType.contains ("Original")
                                 && (generation->transformationType != "from-scratch" || generation->parameters.isObject()));

    resized();
    repaint();
}

void GenerationRowComponent::bindGeneration (bool isNewBinding)
{
    const auto rate = GenerationTiming::effectiveSampleRate (*generation);
    const auto tempo = generation->getEffectiveTempo();

    if (isNewBinding)
    {
        if (table.shouldFlashNewBinding (generation->id))
        {
            flashAlpha = 1.0f;
            startTimer (33);
        }

        thumbnail.setMidiBuffer (generation->midi, rate, tempo);
        pianoRoll.setChordLaneEnabled (generation->algorithmName != "arranger");
        pianoRoll.setMidiData (generation->midi, rate, GenerationTiming::clipLengthSeconds (*generation), tempo);
        thumbnail.loopStart = 0.0;
        thumbnail.loopEnd = pianoRoll.getModel().getLengthSeconds();
    }

    if (generation->loopEndTime > generation->loopStartTime)
    {
        pianoRoll.getModel().setLoop (generation->loopStartTime, generation->loopEndTime);
        thumbnail.loopStart = generation->loopStartTime;
        thumbnail.loopEnd = generation->loopEndTime;
        pianoRoll.repaint();
        thumbnail.repaint();
    }

    favorite = generation->isFavorite;
    targetReceiverUuid = generation->targetReceiverUuid;
    selectedForPlay = generation->isSelectedForPlay;
    pianoRoll.setPreviewSlot (playback.previewSlotFor (targetReceiverUuid));

    countNotes();
    // The length that plays: the loop region when one is set (its end minus its start, not
    // its end), else the clip up to its last event.
    durationSeconds = generation->playsWholeClip() ? GenerationTiming::lastEventSeconds (*generation)
                                                   : GenerationTiming::loopLengthSeconds (*generation);

    refreshPlayingLook();

    if (table.isReceiverMode())
    {
        receiverChips.setReceivers (table.registry.getReceivers());
        if (receiverChips.selectedUuid != targetReceiverUuid)
        {
            receiverChips.selectedUuid = targetReceiverUuid;
            receiverChips.repaint();
        }
    }
    receiverChips.setVisible (table.isReceiverMode());
}

void GenerationRowComponent::countNotes()
{
    noteCount = 0;
    lowestNote = 127;
    highestNote = 0;
    for (const auto metadata : generation->midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
        {
            ++noteCount;
            lowestNote = juce::jmin (lowestNote, message.getNoteNumber());
            highestNote = juce::jmax (highestNote, message.getNoteNumber());
        }
    }
}

void GenerationRowComponent::refreshPlayingLook()
{
    if (playback.showsPlaying (rowIndex, *generation))
    {
        startFollowingPlayback (playback.followedIdFor (*generation));
        startPulse();
    }
    else
    {
        stopFollowingPlayback();
        pulseActive = false;
    }
}

void GenerationRowComponent::startFollowingPlayback (const juce::String& followedId)
{
    thumbnail.processor = &playback.getProcessor();
    thumbnail.generationId = followedId;
    pianoRoll.setFollowedGenerationId (followedId);
    thumbnail.playheadProgress = -1.0f;
    pianoRoll.resetPlayheadProgress();
    thumbnail.startTimer (16);
    pianoRoll.startTimer (16);
}

void GenerationRowComponent::stopFollowingPlayback()
{
    thumbnail.stopTimer();
    pianoRoll.stopTimer();
    thumbnail.processor = nullptr;
    thumbnail.generationId.clear();
    pianoRoll.setFollowedGenerationId ({});
    thumbnail.playheadProgress = -1.0f;
    pianoRoll.resetPlayheadProgress();
    thumbnail.repaint();
    pianoRoll.repaint();
}

void GenerationRowComponent::startPulse()
{
    if (pulseActive)
        return;

    pulseActive = true;
    pulsePhase = 0.0f;
    pulseDirection = 1.0f;
    startTimer (33);
}

void GenerationRowComponent::restartPlaybackAnimation()
{
    const auto live = playback.isLiveMode();
    startFollowingPlayback (live && generation != nullptr ? generation->id : juce::String());
}

void GenerationRowComponent::followPlayback (GenerationPlaybackController::Follow follow)
{
    switch (follow)
    {
        case GenerationPlaybackController::Follow::restart:
            restartPlaybackAnimation();
            break;
        case GenerationPlaybackController::Follow::startLive:
            startFollowingPlayback (generationId);
            startPulse();
            break;
        case GenerationPlaybackController::Follow::stop:
            stopFollowingPlayback();
            pulseActive = false;
            break;
    }
}

//==============================================================================
void GenerationRowComponent::updateCollapsedBounds (int width)
{
    expandArea = { 4, 0, 14, 45 };
    selectArea = { 20, 0, 28, 45 };

    auto c = 49;
    if (table.isReceiverMode())
    {
        const auto count = (int) receiverChips.chips.size();
        const auto w = count == 0 ? 0 : juce::jmin (count, 3) * 22 - 2 + 8;
        receiverChips.setBounds (49, 0, w, 45);
        c = 125;
    }

    playArea = { c, 0, 28, 45 };
    dragArea = { c + 31, 0, 35, 45 };
    thumbnail.setBounds (c + 69, 4, 120, 37);
    deleteArea = { c + 195, 0, 28, 45 };
    favoriteArea = { c + 226, 0, 28, 45 };
    nameArea = { c + 259, 0, width - c - 263, 45 };
}

void GenerationRowComponent::resized()
{
    if (generation == nullptr)
        return;

    updateCollapsedBounds (getWidth());

    if (expanded)
    {
        const auto half = getWidth() / 2;
        pianoRoll.setBounds (10, 55, half - 20, 180);
        pianoRoll.zoomToFit();
        const auto b = (half - 38) / 3;
        duplicateButton.setBounds (half + 10, 60, b, 32);
        reuseButton.setBounds (half + b + 14, 60, b, 32);
        regenerateButton.setBounds (half + 2 * b + 18, 60, half - 2 * b - 38, 32);
    }
}

//==============================================================================
void GenerationRowComponent::mouseMove (const juce::MouseEvent& e)
{
    if (generation == nullptr)
    {
        setTooltip ({});
        return;
    }

    if (expandArea.isEmpty())
        updateCollapsedBounds (getWidth());

    const auto p = e.getEventRelativeTo (this).getPosition();
    juce::String tip;
    if (within (expandArea, p))        tip = "Click to show details";
    else if (within (selectArea, p))   tip = "Include in 'Play Selected'";
    else if (within (playArea, p))     tip = isPlayingHere() ? "Stop playback" : "Play this generation";
    else if (within (dragArea, p))     tip = "Drag file into DAW";
    else if (within (deleteArea, p))   tip = "Delete this generation. Press Cmd/Ctrl+Z to undo.";
    else if (within (favoriteArea, p)) tip = "Toggle favorite";
    setTooltip (tip);

    const auto overDelete = within (deleteArea, p);
    const auto overFavourite = within (favoriteArea, p);
    if (overDelete != deleteHovered)
    {
        deleteHovered = overDelete;
        repaint (deleteArea);
    }
    if (overFavourite != favoriteHovered)
    {
        favoriteHovered = overFavourite;
        repaint (favoriteArea);
    }
}

void GenerationRowComponent::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
    if (std::exchange (deleteHovered, false))
        repaint (deleteArea);
    if (std::exchange (favoriteHovered, false))
        repaint (favoriteArea);
}

void GenerationRowComponent::mouseDown (const juce::MouseEvent& e)
{
    clickHandled = false;
    dragStarted = false;
    if (generation == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    const auto hit = [&] (juce::Rectangle<int> area) { return (clickHandled = within (area, p)); };

    if (hit (expandArea))
        table.toggleExpandedRow (rowIndex);
    else if (hit (selectArea))
        toggleSelected();
    else if (hit (playArea))
        playClicked();
    else if (hit (deleteArea))
        deleteClicked();
    else if (hit (favoriteArea))
        favouriteClicked();
}

void GenerationRowComponent::toggleSelected()
{
    auto* stored = table.manager.findGeneration (generationId);
    if (stored == nullptr)
        return;

    stored->isSelectedForPlay = ! stored->isSelectedForPlay;
    OVLogger::getInstance()->logInfo ("Generation " + firstEight (generationId) + " play selection: "
                                      + (stored->isSelectedForPlay ? "ON" : "OFF"));
    selectedForPlay = stored->isSelectedForPlay;
    repaint();
}

void GenerationRowComponent::playClicked()
{
    if (playback.isLiveMode())
        playback.toggleLiveClip (rowIndex, getPlaybackClip());
    else
        playback.togglePlay (rowIndex, getPlaybackClip());
}

void GenerationRowComponent::deleteClicked()
{
    const auto id = generationId;
    playback.generationDeleting (rowIndex, id);
    table.manager.removeGenerationsUndoable (juce::StringArray (id));
}

void GenerationRowComponent::favouriteClicked()
{
    if (table.manager.findGeneration (generationId) != nullptr)
        table.manager.toggleFavorite (generationId);
}

//==============================================================================
bool GenerationRowComponent::isInteractiveClick (const juce::MouseEvent& e) const
{
    const auto p = e.getEventRelativeTo (const_cast<GenerationRowComponent*> (this)).getPosition();
    for (auto area : { expandArea, selectArea, playArea, deleteArea, favoriteArea, dragArea })
        if (within (area, p))
            return true;

    const auto* origin = e.originalComponent;
    for (const juce::Component* child : { (const juce::Component*) &reuseButton, (const juce::Component*) &regenerateButton,
                                          (const juce::Component*) &duplicateButton, (const juce::Component*) &pianoRoll })
        if (origin == child || (origin != nullptr && child->isParentOf (origin)))
            return true;

    if (receiverChips.isVisible()
        && (origin == &receiverChips || receiverChips.getBounds().contains (p)))
        return true;

    return false;
}

void GenerationRowComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! clickHandled && generation != nullptr && ! e.mouseWasDraggedSinceMouseDown() && ! isInteractiveClick (e)
        && ! playback.isLiveMode())
        armThisGeneration();
}

void GenerationRowComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (generation != nullptr && ! isInteractiveClick (e))
        table.toggleExpandedRow (rowIndex);
}

void GenerationRowComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (generation == nullptr || dragStarted)
        return;

    const auto press = e.getEventRelativeTo (this).getMouseDownPosition();
    if (within (dragArea, press) && e.getDistanceFromDragStart() >= 6)
    {
        dragStarted = true;
        performMidiDrag();
    }
}

void GenerationRowComponent::performMidiDrag()
{
    if (generation != nullptr && table.onRowMidiDrag)
        table.onRowMidiDrag (*generation, getLoopMidi());
}

//==============================================================================
void GenerationRowComponent::armThisGeneration()
{
    if (generation != nullptr)
        playback.arm (rowIndex, getPlaybackClip());
}

//==============================================================================
void GenerationRowComponent::timerCallback()
{
    if (flashAlpha > 0.0f)
        flashAlpha = juce::jmax (0.0f, flashAlpha - 0.05f);

    if (pulseActive)
        RoundButtonLook::advancePulse (pulsePhase, pulseDirection);

    repaint();
    if (flashAlpha <= 0.0f && ! pulseActive)
        stopTimer();
}
