/*
 * Drives one pooled row of the generations table: it binds a generation, lays out and paints the
 * row, and turns mouse input into calls on the table, the row's actions and the playback
 * controller. Data enters through update(), which copies what the row shows into members and loads
 * the thumbnail and the piano roll; later edits of the loop come back through loopRegionChanged().
 * A null generation is the unbound state, so mouse handlers and child callbacks test the pointer
 * before they use it. One timer of the row serves both the new-binding flash and the Play pulse,
 * while the two playheads run on the children's own timers.
 */
#include "ui/generations/GenerationRowComponent.h"

#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"
#include "ui/generations/GenerationRowPainter.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/views/InputChordSegmenter.h"
#include "ui/widgets/RoundButtonLook.h"

#include <BinaryData.h>

GenerationRowComponent::GenerationRowComponent (GenerationsTable& owner, GenerationPlaybackController& controller)
    : table (owner),
      playback (controller),
      actions (owner, controller),
      duplicateButton ("Duplicate", BinaryData::icon_copy_png, BinaryData::icon_copy_pngSize),
      reuseButton ("Re-Use", BinaryData::icon_copy2pianoroll_png, BinaryData::icon_copy2pianoroll_pngSize),
      regenerateButton ("Regenerate", BinaryData::icon_regenerate_png, BinaryData::icon_regenerate_pngSize)
{
    // Lets clicks on the thumbnail fall through to the row, where they count as clicks on the row
    // body and can arm the clip.
    thumbnail.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (thumbnail);

    pianoRoll.setGenerationView (true);
    pianoRoll.setProcessor (&playback.getProcessor());
    pianoRoll.hideFileButtons();
    // The handlers capture this; the children that hold them are members of the row and so are
    // destroyed with it.
    pianoRoll.setLoopRegionChangedHandler ([this] { loopRegionChanged(); });
    pianoRoll.setDetectChordsHandler ([this] { detectChords(); });
    // Added hidden, like the chips below: update() shows the piano roll once the row is expanded,
    // and bindGeneration() shows the chips in receiver mode.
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
    // Ends the row's own callbacks before its members are destroyed, since timerCallback() reads
    // them.
    stopTimer();
}

//==============================================================================
double GenerationRowComponent::getLoopLengthSeconds() const
{
    const auto length = pianoRoll.getModel().getLoopLength();
    return length > 0.0 ? length : pianoRoll.getModel().getLengthSeconds();
}

// Built afresh from the piano roll on each call, so it carries the loop as it stands now. The MIDI
// is shifted to start at 0 while the loop bounds stay in clip time: a loop from 2 s to 6 s gives
// MIDI starting at 0, a length of 4 s, and bounds 2 and 6.
GenerationPlaybackController::Clip GenerationRowComponent::getPlaybackClip() const
{
    return { generationId,
             getLoopMidi(),
             getLoopLengthSeconds(),
             pianoRoll.getModel().getSampleRate(),
             pianoRoll.getModel().getLoopStart(),
             pianoRoll.getModel().getLoopEnd() };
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
    // Compared before generationId is overwritten below. An empty id, as markForReload() leaves
    // it, forces a full reload even when the same generation comes back.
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
    // Regenerate needs a named algorithm and a type without "Original" in it; a "from-scratch"
    // generation also needs its parameters as an object.
    regenerateButton.setVisible (expanded && generation != nullptr && generation->algorithmName.isNotEmpty()
                                 && ! generation->transformationType.contains ("Original")
                                 && (generation->transformationType != "from-scratch" || generation->parameters.isObject()));

    // Called directly because a component's resized() otherwise runs only when its size changes,
    // while a new binding, the expanded state or receiver mode can move the children within the
    // same bounds.
    resized();
    repaint();
}

// Requires a non-null generation, which update() checks. The MIDI is loaded into the children only
// for a new binding; the loop, flags, counts, playing look and chips are refreshed on every
// update, so a table rebuild does not reload an unchanged clip.
void GenerationRowComponent::bindGeneration (bool isNewBinding)
{
    const auto rate = GenerationTiming::effectiveSampleRate (*generation);
    const auto tempo = generation->getEffectiveTempo();

    if (isNewBinding)
    {
        if (table.shouldFlashNewBinding (generation->id))
        {
            // The flash starts at full strength and timerCallback() fades it at about 30 ticks a
            // second.
            flashAlpha = 1.0f;
            startTimer (33);
        }

        thumbnail.setMidiBuffer (generation->midi, rate, tempo);
        pianoRoll.setChordLaneEnabled (generation->algorithmName != "arranger");
        pianoRoll.setMidiData (generation->midi, rate, GenerationTiming::clipLengthSeconds (*generation), tempo);
        // Starts with the whole clip as the loop. The length is read from the piano roll's model,
        // so setMidiData() has to come first.
        thumbnail.loopStart = 0.0;
        thumbnail.loopEnd = pianoRoll.getModel().getLengthSeconds();
    }

    // A stored loop counts only when its end lies after its start. With both at 0 a newly bound
    // row keeps the whole-clip range set above.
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

    info.take (*generation);

    refreshPlayingLook();

    // The chips are filled here, before update() calls resized(), because the strip's layout
    // depends on how many there are.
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

// Dereferences the generation without a test, so call it only while the row is bound.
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
        // Only the flag is cleared: the row's timer may still be fading a flash, and
        // timerCallback() stops it once neither effect needs it.
        pulseActive = false;
    }
}

// Points both views at the id to follow and drops their old playhead positions before their timers
// start, so the first tick does not begin from the previous run. The 16 ms interval gives about 60
// updates a second.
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

// Undoes startFollowingPlayback(). The repaints at the end are needed because the stopped timers
// no longer cause any, and the last playhead would stay on screen.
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
    // A row that already pulses keeps its phase; otherwise every table rebuild during playback
    // would make the pulse jump back to its start.
    if (pulseActive)
        return;

    pulseActive = true;
    pulsePhase = 0.0f;
    pulseDirection = 1.0f;
    startTimer (33);
}

// In live mode the views follow this row's own generation; otherwise, or when the row is unbound,
// they are given an empty id. The pulse is left as it is.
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
        // Uses the stored id rather than the pointer, so this path never dereferences the
        // generation.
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
    const auto receiverMode = table.isReceiverMode();
    // The chip count decides the width of the chips' area, so the receivers must be set before
    // this runs.
    layout.place (width, receiverMode, (int) receiverChips.getChips().size());
    if (receiverMode)
        receiverChips.setBounds (layout.getChipsArea());
    thumbnail.setBounds (layout.getThumbnailArea());
}

void GenerationRowComponent::resized()
{
    // An unbound row places nothing, which is why mouseMove() and paint() check isPlaced() and lay
    // out the strip themselves when needed.
    if (generation == nullptr)
        return;

    updateCollapsedBounds (getWidth());

    if (expanded)
    {
        const auto half = getWidth() / 2;
        pianoRoll.setBounds (10, 55, half - 20, 180);
        pianoRoll.zoomToFit();
        // Three buttons share the right half with gaps of 4 pixels. At a width of 800, half is 400
        // and b is 120, so they start at 410, 534 and 658. The last one takes what the division
        // leaves over, here 122 pixels, and ends at 780.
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

    if (! layout.isPlaced())
        updateCollapsedBounds (getWidth());

    // Converted to the row's coordinates, since the layout's areas are relative to the row
    // whichever component the event came from.
    const auto p = e.getEventRelativeTo (this).getPosition();
    const auto part = layout.partAt (p);
    // The name is not a part of its own, so it is tested separately, and its full text is offered
    // only if the last paint had to cut it.
    if (part == GenerationRowLayout::Part::none && nameCut && layout.getNameArea().contains (p))
        setTooltip (GenerationRowPainter::wholeName (generation->transformationType, generation->filename));
    else
        setTooltip (GenerationRowLayout::tooltipFor (part, part == GenerationRowLayout::Part::play && isPlayingHere()));
    updateHover (p);
}

// Repaints just the icon whose hover state changed, so moving the mouse within one area costs no
// painting.
void GenerationRowComponent::updateHover (juce::Point<int> p)
{
    const auto overDelete = layout.getDeleteArea().contains (p);
    const auto overFavourite = layout.getFavoriteArea().contains (p);
    if (overDelete != deleteHovered)
    {
        deleteHovered = overDelete;
        repaint (layout.getDeleteArea());
    }
    if (overFavourite != favoriteHovered)
    {
        favoriteHovered = overFavourite;
        repaint (layout.getFavoriteArea());
    }
}

void GenerationRowComponent::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
    // Clears the flag and tells in one step whether it was set, so only an icon that was
    // highlighted is repainted.
    if (std::exchange (deleteHovered, false))
        repaint (layout.getDeleteArea());
    if (std::exchange (favoriteHovered, false))
        repaint (layout.getFavoriteArea());
}

void GenerationRowComponent::mouseDown (const juce::MouseEvent& e)
{
    clickHandled = false;
    dragStarted = false;
    if (generation == nullptr)
        return;

    const auto part = layout.partAt (e.getEventRelativeTo (this).getPosition());
    // Tells mouseUp() that the press already did something and must not arm the clip as well. It
    // is set before the action runs, because the action can lead the table to rebind or unbind
    // this row. The drag grip is left out, as its work starts in mouseDrag().
    clickHandled = part != GenerationRowLayout::Part::none && part != GenerationRowLayout::Part::drag;
    pressed (part);
}

void GenerationRowComponent::pressed (GenerationRowLayout::Part part)
{
    using Part = GenerationRowLayout::Part;
    switch (part)
    {
    case Part::expand:
        table.toggleExpandedRow (rowIndex);
        break;
    case Part::select:
        toggleSelected();
        break;
    case Part::play:
        playClicked();
        break;
    case Part::remove:
        actions.remove (rowIndex, generationId);
        break;
    case Part::favorite:
        actions.toggleFavourite (generationId);
        break;
    case Part::drag:
    case Part::none:
        break;
    }
}

void GenerationRowComponent::toggleSelected()
{
    // Without a result the row keeps its present look; with one, the local copy is updated so that
    // the repaint shows it without waiting for update().
    if (const auto selected = actions.toggleSelected (generationId))
    {
        selectedForPlay = *selected;
        repaint();
    }
}

void GenerationRowComponent::playClicked()
{
    // Both calls are toggles, so the same press starts or stops the clip; live mode has its own
    // path in the controller.
    if (playback.isLiveMode())
        playback.toggleLiveClip (rowIndex, getPlaybackClip());
    else
        playback.togglePlay (rowIndex, getPlaybackClip());
}

//==============================================================================
bool GenerationRowComponent::isInteractiveClick (const juce::MouseEvent& e) const
{
    // The cast is there because getEventRelativeTo() takes a non-const component; nothing is
    // changed through it.
    const auto p = e.getEventRelativeTo (const_cast<GenerationRowComponent*> (this)).getPosition();
    if (layout.partAt (p) != GenerationRowLayout::Part::none)
        return true;

    const auto* origin = e.originalComponent;
    for (const juce::Component* child : { (const juce::Component*) &reuseButton, (const juce::Component*) &regenerateButton,
                                          (const juce::Component*) &duplicateButton, (const juce::Component*) &pianoRoll })
        if (origin == child || (origin != nullptr && child->isParentOf (origin)))
            return true;

    if (receiverChips.isVisible() && (origin == &receiverChips || receiverChips.getBounds().contains (p)))
        return true;

    return false;
}

void GenerationRowComponent::mouseUp (const juce::MouseEvent& e)
{
    // Arms only on a plain click on the row body: no control took the press, the mouse was not
    // dragged, and live mode is off.
    if (! clickHandled && generation != nullptr && ! e.mouseWasDraggedSinceMouseDown() && ! isInteractiveClick (e)
        && ! playback.isLiveMode())
        armThisGeneration();
}

void GenerationRowComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Outside live mode, a double click on the body also arms the clip, through the release that
    // mouseUp() handles.
    if (generation != nullptr && ! isInteractiveClick (e))
        table.toggleExpandedRow (rowIndex);
}

void GenerationRowComponent::mouseDrag (const juce::MouseEvent& e)
{
    // dragStarted lets one press start one drag at most; mouseDown() resets it for the next.
    if (generation == nullptr || dragStarted)
        return;

    // The position of the press decides, not the current one, so a drag that has already left the
    // grip still counts. The 6 pixels keep a slightly shaky click from starting a drag.
    const auto press = e.getEventRelativeTo (this).getMouseDownPosition();
    if (layout.getDragArea().contains (press) && e.getDistanceFromDragStart() >= 6)
    {
        dragStarted = true;
        performMidiDrag();
    }
}

void GenerationRowComponent::performMidiDrag()
{
    if (generation != nullptr)
        actions.drag (*generation, getLoopMidi());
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
    // Loses 0.05 per tick of 33 ms, so a flash from 1 to 0 lasts about 20 ticks, or two thirds of
    // a second.
    if (flashAlpha > 0.0f)
        flashAlpha = juce::jmax (0.0f, flashAlpha - 0.05f);

    if (pulseActive)
        RoundButtonLook::advancePulse (pulsePhase, pulseDirection);

    // Repaints before the stop test, so the final frame, with the flash gone and the pulse over,
    // is still drawn.
    repaint();
    if (flashAlpha <= 0.0f && ! pulseActive)
        stopTimer();
}

//==============================================================================
void GenerationRowComponent::paint (juce::Graphics& g)
{
    GenerationRowPainter painter (g, getWidth(), getHeight());
    painter.paintBackground (rowIndex, expanded, flashAlpha);

    if (generation == nullptr)
        return;

    if (! layout.isPlaced())
        updateCollapsedBounds (getWidth());

    // Gathers the row's state for the painter. Armed, live and playing are asked of the controller
    // at each paint, so a change there needs only a repaint; the other values are the row's own
    // copies.
    GenerationRowPainter::Strip strip;
    strip.expanded = expanded;
    strip.armed = isArmedHere();
    strip.selectedForPlay = selectedForPlay;
    strip.liveMode = playback.isLiveMode();
    strip.playing = isPlayingHere();
    strip.pulsePhase = pulsePhase;
    strip.deleteHovered = deleteHovered;
    strip.favoriteHovered = favoriteHovered;
    strip.favorite = favorite;
    painter.paintStrip (layout, strip);
    // Remembered for mouseMove(), which offers the whole name as a tooltip when it did not fit.
    nameCut = painter.paintName (layout, generation->transformationType, generation->filename);

    if (expanded)
        painter.paintDetails (infoLines());
}

//==============================================================================
// What the row's children report back: the piano roll's loop and chord requests, the three
// detail buttons and the receiver chips.

juce::String GenerationRowComponent::chordLabel (int root, const juce::String& quality)
{
    return InputChordSegmenter::chordLabel (root, quality);
}

void GenerationRowComponent::loopRegionChanged()
{
    // If the loop is not stored, the thumbnail and the playback stay as they were.
    if (generation == nullptr || ! actions.storeLoop (generationId, pianoRoll.getModel()))
        return;

    const auto& model = pianoRoll.getModel();
    // A loop that spans the clip is shown as exactly 0 to the clip's length, the same range a
    // newly bound clip without a stored loop gets.
    const auto wholeClip = GenerationRowActions::loopSpansClip (model);
    thumbnail.loopStart = wholeClip ? 0.0 : model.getLoopStart();
    thumbnail.loopEnd = wholeClip ? model.getLengthSeconds() : model.getLoopEnd();
    thumbnail.repaint();

    // Comes after the loop is stored, and passes a clip built from the edited model so that the
    // controller works with the new region.
    playback.loopChanged (rowIndex, getPlaybackClip());
}

void GenerationRowComponent::detectChords()
{
    GenerationRowActions::detectChords (pianoRoll);
}

void GenerationRowComponent::duplicate()
{
    if (generation != nullptr)
        actions.duplicate (generationId);
}

void GenerationRowComponent::regenerate()
{
    if (generation != nullptr)
        actions.regenerate (*generation);
}

void GenerationRowComponent::reuse()
{
    if (generation != nullptr)
        actions.sendToInput (*generation);
}

void GenerationRowComponent::routeTo (const juce::String& receiverUuid)
{
    if (generation == nullptr)
        return;

    playback.route (rowIndex, getPlaybackClip(), receiverUuid);

    // Keeps the local copy in step at once, since the table's next update() may come later; the
    // preview slot is then looked up for the same receiver.
    targetReceiverUuid = receiverUuid;
    table.refreshReceiverDots();
    pianoRoll.setPreviewSlot (playback.previewSlotFor (receiverUuid));
}
