/*
 * Turns the chip choices and the piano roll's loop region into one request, hands the returned
 * tracks to the processor, and remakes single tracks on a job thread. A click runs from
 * onGenerateClicked through BandRequest::build and the dispatcher to onTracksArrived. A remake
 * runs from regenerateTrack through runSingleTrack and the ticket's post to applyRegeneratedTrack.
 * Both ways back depend on the panel's life, which the dispatcher and jobs members guard. A
 * changed chip is written to the choice store at once, while a timer delays the file's save.
 */
#include "ui/quick/ArrangerPanel.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/RegenerateInPlace.h"
#include "ui/quick/BandChoiceStore.h"
#include "ui/quick/BandTrackRouting.h"
#include "ui/views/PianoRoll.h"

#include <limits>
#include <utility>

namespace
{
const juce::Colour labelColour (0xffe0e0e0);
const juce::Colour dimTextColour (0xff5a5a5a);
const juce::Colour backgroundColour (0xff242424);
const juce::Colour separatorColour (0xff3a3a3a);

constexpr int margin = 16;
constexpr int topMargin = 8;
constexpr int rowHeight = 36;
constexpr int gapHeight = 8;
constexpr int labelWidth = 72;
constexpr int pieceGap = 4;

const juce::String autoDetectedText ("auto-detected");

void logInfo (const juce::String& text)
{
    OVLogger::getInstance()->logInfo (text);
}

void logRegeneration (const juce::String& text)
{
    logInfo ("ArrangerPanel::regenerateTrack: " + text);
}

void styleLabel (juce::Label& label, const juce::String& text, float height, juce::Colour colour, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

// Matches tooltips to chips by position, so the texts must stand in the order of the constructor's
// chip names. Texts beyond the last chip are ignored, and chips beyond the last text keep what
// they have.
void setChipTooltips (ChipSelector& chips, std::initializer_list<const char*> tooltips)
{
    size_t i = 0;
    for (const auto* tooltip : tooltips)
        if (i < chips.chips.size())
            chips.chips[i++]->setTooltip (tooltip);
}

/** The chip's text, or the text of the chip at `fallback` when none is lit. */
juce::String textOf (const ChipSelector& chips, int fallback)
{
    const auto text = chips.getSelectedText();
    // The range check makes an unusable fallback return the empty selection instead of indexing
    // outside the chips.
    if (text.isNotEmpty() || fallback < 0 || fallback >= (int) chips.chips.size())
        return text;
    return chips.chips[(size_t) fallback]->text;
}

// A track counts as soon as its sequence holds one MIDI event, whatever that event is.
int countWithEvents (const juce::Array<Generation>& tracks)
{
    int count = 0;
    for (const auto& track : tracks)
        count += track.midi.getNumEvents() > 0 ? 1 : 0;
    return count;
}

/** Takes `height` (cut to what is left) from the top of the column; returns its top. */
struct Column
{
    // The caller sets `left` before the first take; at its initial 0 every piece would get no
    // height.
    int y = topMargin;
    int left = 0;

    std::pair<int, int> take (int height)
    {
        // With 20 pixels left, a request for 36 gets 20 and the next one gets 0 at the same bottom
        // edge, so a short panel squeezes its lowest pieces instead of drawing past the margin.
        const auto got = juce::jmax (0, juce::jmin (height, left));
        const auto top = y;
        y += got;
        left -= got;
        return { top, got };
    }
};

/** Lays out a row's pieces left to right from `x`, each `height` high at `y`; a piece that
    would pass `rightLimit` ends there, so that it never lies under what stands beyond it. */
void placeRow (int x, int y, int height, std::initializer_list<std::pair<juce::Component*, int>> pieces,
               int rightLimit = std::numeric_limits<int>::max())
{
    for (const auto& [component, width] : pieces)
    {
        // A null component stands for a gap. With x at 245, a width of 70 and a limit of 300, the
        // piece gets 55 pixels; at or past the limit it gets 0. The subtraction is done in 64 bits
        // because the default limit is the largest int and x can be negative, which would overflow
        // an int.
        if (component != nullptr)
            component->setBounds (x, y, (int) juce::jlimit<juce::int64> (0, width, (juce::int64) rightLimit - x), height);
        // The full width is added even when the piece was cut, so the pieces after it start beyond
        // the limit and get no width.
        x += width;
    }
}

// The chip rows' widths: their chips and the 2 pixels between them.
constexpr int inputTypeChipsWidth = 164;
constexpr int autoDetectWidth = 70;
// Five chips of 58 and four gaps of 2 make 298. The constructor's chip widths and these sums have
// to change together, or the rows are no longer centred.
constexpr int genreChipsWidth = 298;
constexpr int structureChipsWidth = 122;
constexpr int energyChipsWidth = 124;
constexpr int patternChipsWidth = 246;
} // namespace

ArrangerPanel::ArrangerPanel (OrvantisAudioProcessor& p)
    : processor (p),
      inputTypeChips ({ "Chords", "Melody" }, 0, 80),
      genreChips ({ "House", "Techno", "HipHop", "Trap", "RnB" }, 0, 58),
      structureChips ({ "Loop", "Song" }, 0, 60),
      energyChips ({ "Low", "Mid", "High" }, 1, 40),
      chordPatternChips ({ "Mixed", "Sustained", "Block", "Stabs" }, 0, 60),
      bassPatternChips ({ "Mixed", "Roots", "Rolling", "Other" }, 0, 60),
      generateButton (idleButtonText (0))
{
    // The order counts: the chips get their stored selection while they have no handlers, so a
    // restored value is not mistaken for a pick by the user.
    buildControls();
    restoreChoices();
    installHandlers();
    setRequestSender (GenerateRequestDispatcher::senderFor (processor));
    // Set here as a default that can be replaced. The lambda holds the panel's address but is
    // called on the job's thread, so runSingleTrack must not touch members there.
    singleTrackWorker = [this] (const BandTrackRequest& request, const BackgroundJobs::Ticket& ticket)
    { runSingleTrack (request, ticket); };
}

ArrangerPanel::~ArrangerPanel()
{
    // A worker runs to its end without the panel; only its result needs the panel, and retiring
    // refuses it from now on without keeping the window waiting.
    jobs.retire (0);
    stopTimer();
    // A choice made less than saveDelayMs ago is still in memory alone; with the timer stopped,
    // this is the last chance to get it into the file.
    saveChoicesIfChanged();
}

//==============================================================================
void ArrangerPanel::buildControls()
{
    const auto right = juce::Justification::centredRight;
    styleLabel (inputTypeLabel, "Input type:", 13.0f, labelColour, right);
    inputTypeChips.setFontSize (14.0f);
    setChipTooltips (inputTypeChips, { "Input contains chords", "Input contains a melody" });
    styleLabel (autoDetectLabel, autoDetectedText, 10.0f, dimTextColour, juce::Justification::centredLeft);

    styleLabel (genreLabel, "Genre:", 13.0f, labelColour, right);
    genreChips.setFontSize (13.0f);
    setChipTooltips (genreChips,
                     { "4-on-the-floor kick, offbeat hats, warm bass", "Driving kick, minimal hats, sub bass",
                       "Boom-bap drums, walking bass", "808 bass, fast hi-hats, sparse kick", "Soft drums, smooth bass, extended chords" });

    styleLabel (structureLabel, "Structure:", 13.0f, labelColour, right);
    structureChips.setFontSize (14.0f);
    setChipTooltips (
        structureChips,
        { "Generate a single repeating loop", "5-phase song (Intro, Build, Drop, Break, Drop) - each phase has 2 loop variations" });

    styleLabel (energyLabel, "Energy:", 13.0f, labelColour, right);
    energyChips.setFontSize (13.0f);
    setChipTooltips (energyChips, { "Sparse arrangement, fewer notes", "Balanced density", "Dense arrangement, more notes" });

    styleLabel (chordPatternLabel, "Chords:", 13.0f, labelColour, right);
    chordPatternChips.setFontSize (13.0f);
    setChipTooltips (chordPatternChips,
                     { "Random chord rhythm per generation", "Long held chords (1 bar each)", "Rhythmic block chord hits",
                       "Short rhythmic chord stabs" });

    styleLabel (bassPatternLabel, "Bass:", 13.0f, labelColour, right);
    bassPatternChips.setFontSize (13.0f);
    setChipTooltips (bassPatternChips,
                     { "Random bass pattern per generation", "Root notes, walking, or lowest notes", "Continuous 8th or 16th note bass",
                       "Tamrix-style or pitch bend bass" });

    styleLabel (statusLabel, "Record MIDI, select genre, click Generate", 13.0f, dimTextColour, juce::Justification::centred);
    helpButton.setTooltip ("Show Band mode help");

    // The help overlay is not among these children; showHelp hands it the panel when it is needed.
    for (auto* child : std::initializer_list<juce::Component*> { &inputTypeLabel, &inputTypeChips, &autoDetectLabel, &genreLabel,
                                                                 &genreChips, &structureLabel, &structureChips, &energyLabel, &energyChips,
                                                                 &chordPatternLabel, &chordPatternChips, &bassPatternLabel,
                                                                 &bassPatternChips, &statusLabel, &helpButton, &generateButton })
        addAndMakeVisible (child);
}

void ArrangerPanel::restoreChoices()
{
    // No handler is installed yet, so restoring stores nothing and saves nothing.
    if (const auto stored = BandChoiceStore::read ("inputType", 2))
    {
        // The type lives in this member as well as in the chip, so both are set. manualInputType
        // stays false: a restored type is a starting point that the next detection may replace.
        inputType = *stored;
        inputTypeChips.setSelectedIndex (*stored);
    }

    const std::pair<ChipSelector*, const char*> rows[] = {
        { &genreChips, "genre" },
        { &structureChips, "structure" },
        { &energyChips, "energy" },
        { &chordPatternChips, "chordPattern" },
        { &bassPatternChips, "bassPattern" },
    };
    // The chip count bounds the stored index: a 3 under "energy", which has three chips, is
    // refused, and the row keeps the selection from its construction.
    for (const auto& [chips, key] : rows)
        if (const auto stored = BandChoiceStore::read (key, (int) chips->chips.size()))
            chips->setSelectedIndex (*stored);

    generateButton.setText (idleButtonText (structureChips.getSelectedIndex()));
}

void ArrangerPanel::installHandlers()
{
    inputTypeChips.onChange = [this] (int index, const juce::String&)
    {
        // From here on detection leaves the type alone. Nothing in this class clears the flag
        // again, so the pick holds for the panel's life.
        manualInputType = true;
        inputType = index != 0 ? 1 : 0;
        storeChoice ("inputType", index);
    };
    genreChips.onChange = [this] (int index, const juce::String&) { storeChoice ("genre", index); };
    structureChips.onChange = [this] (int index, const juce::String&)
    {
        generateButton.setText (idleButtonText (index));
        storeChoice ("structure", index);
    };
    energyChips.onChange = [this] (int index, const juce::String&) { storeChoice ("energy", index); };
    chordPatternChips.onChange = [this] (int index, const juce::String&) { storeChoice ("chordPattern", index); };
    bassPatternChips.onChange = [this] (int index, const juce::String&) { storeChoice ("bassPattern", index); };

    helpButton.onClick = [this] { showHelp(); };
    generateButton.onClick = [this] { onGenerateClicked(); };
}

// The store's memory is updated at once and the countdown starts afresh with each call, so several
// picks in quick succession end in one file save, 1500 ms after the last.
void ArrangerPanel::storeChoice (const juce::String& key, int index)
{
    BandChoiceStore::write (key, index);
    choicesChanged = true;
    startTimer (saveDelayMs);
}

void ArrangerPanel::timerCallback()
{
    // A JUCE timer repeats until it is stopped; this makes it fire once for each run of changes.
    stopTimer();
    saveChoicesIfChanged();
}

void ArrangerPanel::saveChoicesIfChanged()
{
    // Reading and clearing the flag in one step keeps the destructor from writing the file again
    // after the timer has already saved it.
    if (! std::exchange (choicesChanged, false))
        return;
    BandChoiceStore::save();
}

// Replaces the dispatcher along with the sender. A completion still due to the old one is dropped,
// and with it the call of onTracksArrived that enables the button again, so set the sender while
// no request is running.
void ArrangerPanel::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    dispatcher = std::make_unique<GenerateRequestDispatcher> (std::move (sender), 1);
}

juce::String ArrangerPanel::idleButtonText (int structureIndex)
{
    // Index 1 is the song; every other index, including that of a row with no lit chip, reads as
    // the loop, just as in getChoices.
    return structureIndex == 1 ? "Generate Song (5 tracks)" : "Generate Band (5 tracks)";
}

juce::String ArrangerPanel::getHelpText()
{
    return "Band mode generates a 5-track arrangement from your input.\n\n"
           "1. Record or import MIDI (chords or melody)\n"
           "2. Select Genre and tweak settings\n"
           "3. Click Generate to create:\n"
           "   - Original (your input)\n"
           "   - Chords or Melody (complement)\n"
           "   - Bass line\n"
           "   - Motif / Riff\n"
           "   - Drums\n\n"
           "Structure:\n"
           "   - Loop: single repeating pattern\n"
           "   - Song: 5-phase arrangement (Intro, Build, Drop, Break, Drop)\n\n"
           "Tracks auto-assign to Orvantis Receivers for multi-track playback.";
}

BandRequest::Choices ArrangerPanel::getChoices() const
{
    BandRequest::Choices choices;
    // Taken from the member, not from the chip's text, because detection and the chip handler both
    // keep the member up to date.
    choices.inputType = inputType;
    choices.genre = textOf (genreChips, 0);
    choices.structure = structureChips.getSelectedIndex() == 1 ? 1 : 0;
    // The fallback is 1 here, so a row with no lit chip gives "Mid"; the other rows fall back to
    // their first chip.
    choices.energy = textOf (energyChips, 1);
    choices.chordPattern = textOf (chordPatternChips, 0);
    choices.bassPattern = textOf (bassPatternChips, 0);
    return choices;
}

//==============================================================================
void ArrangerPanel::selectInputTypeQuietly (int index)
{
    // The handler is taken out while the chip changes. Otherwise a detected type could pass
    // through it, set manualInputType, end detection for good and be stored as the user's choice.
    auto handler = std::exchange (inputTypeChips.onChange, nullptr);
    inputTypeChips.setSelectedIndex (index);
    inputTypeChips.onChange = std::move (handler);
}

void ArrangerPanel::applyDetectedInputType()
{
    // Dereferences pianoRoll unchecked, so callers test it first. A roll without chord segments
    // counts as melody (1), one with segments as chords (0).
    const auto detected = pianoRoll->getModel().getChordSegments().empty() ? 1 : 0;
    // The chip is compared as well as the member, since the two can differ, for instance when no
    // chip is lit.
    if (detected != inputType || inputTypeChips.getSelectedIndex() != detected)
    {
        inputType = detected;
        selectInputTypeQuietly (detected);
    }
    autoDetectLabel.setText (autoDetectedText, juce::dontSendNotification);
}

void ArrangerPanel::updateAutoDetection()
{
    if (! manualInputType && pianoRoll != nullptr)
        applyDetectedInputType();
}

void ArrangerPanel::showHelp()
{
    helpOverlay.showFor (*this, &helpButton, getHelpText());
}

void ArrangerPanel::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        // A presenter takes the place of the window entirely, so tests see the text without a box
        // opening.
        alertPresenter (title, message);
        return;
    }
    // The box is asynchronous: the call returns at once and the message thread is not blocked
    // until "OK".
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

//==============================================================================
void ArrangerPanel::onGenerateClicked()
{
    // The disabled button does not cover this: the method is public and can be called directly
    // while a request is running.
    if (isGenerating())
        return;

    // Past this check the roll's pointer is valid, which the input's reading and
    // applyDetectedInputType below rely on.
    if (pianoRoll == nullptr || processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto input = AlgorithmInput::fromPianoRoll (pianoRoll);
    // BandRequest::build requires a usable loop, so this test has to come before it.
    if (! input.hasUsableLoop())
    {
        alert (AlgorithmInput::emptyLoopTitle, AlgorithmInput::emptyLoopMessage);
        return;
    }

    // Detection runs once more because the roll's chords may have changed since the last update.
    // It must precede getChoices, which reads the type it sets.
    if (! manualInputType)
        applyDetectedInputType();

    const auto request = BandRequest::build (getChoices(), input, processor.getRecordingTempo(), processor.getHostTempo());

    // The busy state is set before the dispatch, so the completion finds it in place whenever it
    // comes and can undo it.
    generateButton.setEnabled (false);
    generateButton.setText ("Generating...");
    statusLabel.setText (request.getRunningStatus(), juce::dontSendNotification);

    // The dispatcher goes with the panel and drops a completion that arrives after it.
    dispatcher->dispatch (input.loopMidi, { { juce::StringArray ("arranger"), request.parameters } },
                          [this, request] (juce::Array<Generation> tracks) { onTracksArrived (std::move (tracks), request); }, {});
}

void ArrangerPanel::onTracksArrived (juce::Array<Generation> tracks, const BandRequest& request)
{
    // Restored before the first return, so a failed request leaves the button usable too. Its text
    // follows the structure chip as it is now, not the one the request was built with.
    generateButton.setEnabled (true);
    generateButton.setText (idleButtonText (structureChips.getSelectedIndex()));

    const auto received = tracks.size();
    const auto successful = countWithEvents (tracks);
    logInfo ("ArrangerPanel: Received " + juce::String (received) + " tracks, " + juce::String (successful) + " successful");

    // Failure means that no track came back at all. Tracks without events pass: of five tracks
    // with two empty, all five are added and the status line reports 3.
    if (received == 0)
    {
        statusLabel.setText ("Generation failed", juce::dontSendNotification);
        alert ("Generation Failed", "No tracks were generated. Check the log for details.");
        return;
    }

    auto& manager = processor.getGenerationManager();
    // Earlier clips lose their selection so that the new tracks play together without them. The
    // list supplies the ids, and the flag is set on the object that findGeneration returns, if
    // there is one.
    for (const auto& existing : manager.getGenerations())
        if (auto* stored = manager.findGeneration (existing.id))
            stored->isSelectedForPlay = false;

    // The arrangement's length as it was asked for, at the tempo its tracks were read at.
    const auto totalBars = request.getTotalBars();
    const auto trackTempo = tracks.getReference (0).getEffectiveTempo();
    // A bar of four beats lasts 240 / tempo seconds. A song on a 4-bar loop has 40 bars, which at
    // 120 BPM end at 80 s. The first track's tempo serves for the whole set, and it exists because
    // an empty array has returned above.
    const auto loopEnd = totalBars * 240.0 / trackTempo;

    // Read once before the loop, so the whole set is routed against the same list of receivers.
    const auto receivers = std::as_const (processor).getReceiverRegistry().readReceivers();
    for (auto& track : tracks)
    {
        track.isSelectedForPlay = true;
        track.loopEndTime = loopEnd;
        // Without a suitable receiver the track keeps the target it arrived with.
        if (const auto uuid = BandTrackRouting::receiverFor (track.transformationType, receivers); uuid.isNotEmpty())
            track.targetReceiverUuid = uuid;
    }

    // Comes after the loop because selection, loop end and target are set on this local array,
    // which is what the processor is given.
    processor.addAndArmGenerations (tracks);

    logInfo ("ArrangerPanel: " + juce::String (successful) + " tracks, " + juce::String (totalBars)
             + " bars, loopEnd=" + juce::String (loopEnd, 3) + "s recTempo=" + juce::String (request.recordingTempo, 1)
             + " genTempo=" + juce::String (trackTempo, 1));
    // The escaped bytes are the UTF-8 form of a dash, so the text needs fromUTF8; juce::String's
    // plain char constructor expects ASCII.
    statusLabel.setText (juce::String (successful) + juce::String::fromUTF8 (" tracks generated \xe2\x80\x94 click Play Sel to preview"),
                         juce::dontSendNotification);
}

//==============================================================================
void ArrangerPanel::regenerateTrack (const juce::String& generationId)
{
    auto request = BandTrackRequest::forGeneration (processor, generationId);
    if (! request)
        return;

    // The job gets its own copies of the worker and the request, so replacing singleTrackWorker
    // later does not affect a running job. An emptied worker makes the job do nothing.
    jobs.launch ("Band track regeneration",
                 [worker = singleTrackWorker, request = std::move (*request)] (const BackgroundJobs::Ticket& ticket)
                 {
                     if (worker)
                         worker (request, ticket);
                 });
}

void ArrangerPanel::runSingleTrack (const BandTrackRequest& request, const BackgroundJobs::Ticket& ticket)
{
    // Runs on the job's thread: it reads only the request, and reaches the panel only through the
    // ticket's post, which is dropped once the panel is gone.
    if (ticket.isCancelled())
        return;

    const auto outcome = BandTrackRegeneration::run (request.toRun(), BandTrackRegeneration::clockSeed());

    // Each failure ends here with a log line, and the existing clip stays as it was. There is no
    // default case: a value without a case of its own would go on to the post below as if the run
    // had succeeded, so a new failure needs a case here.
    switch (outcome.failure)
    {
    case BandTrackRegeneration::Failure::inputNotWritten:
        logRegeneration ("failed to create temp file");
        return;
    case BandTrackRegeneration::Failure::arrangerFailed:
        logRegeneration ("sub-algorithm failed for " + request.trackType);
        return;
    case BandTrackRegeneration::Failure::trackUnreadable:
        logRegeneration ("the new track could not be read for " + request.trackType);
        return;
    case BandTrackRegeneration::Failure::none:
        break;
    }

    // The id and the outcome are captured by value, since the post runs later on another thread,
    // when this function's locals may be gone.
    ticket.postToMessageThread ([this, id = request.generationId, outcome] { applyRegeneratedTrack (id, outcome); });
}

void ArrangerPanel::applyRegeneratedTrack (const juce::String& generationId, const BandTrackRegeneration::Outcome& outcome)
{
    auto& manager = processor.getGenerationManager();
    const auto* stored = manager.findGeneration (generationId);
    // The clip can have been removed while the worker ran; its result is then discarded.
    if (stored == nullptr)
        return;

    // The same number of beats at the tempo the new track was read at.
    Generation update;
    update.midi = outcome.midi;
    update.generationTempo = outcome.tempo;
    update.sampleRateHz = outcome.sampleRate;
    update.loopStartTime = stored->loopStartTime;
    // A clip of 16 beats at 120 BPM ends at 8 s; if the new track was read at 100 BPM, 120 / 100 *
    // 8 gives 9.6 s, again 16 beats. If either tempo is not positive, the old end is kept, which
    // also avoids a division by zero.
    update.loopEndTime = stored->generationTempo > 0.0 && outcome.tempo > 0.0
        ? stored->generationTempo / outcome.tempo * stored->loopEndTime
        : stored->loopEndTime;

    if (RegenerateInPlace::applyResult (manager, generationId, update))
        logRegeneration ("updated " + generationId.substring (0, 8));
}

//==============================================================================
void ArrangerPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (separatorColour);
    // Both positions come from resized; the 0 they hold before the first layout is skipped.
    for (const auto y : { firstSeparatorY, secondSeparatorY })
        if (y > 0)
            g.fillRect (margin, y, getWidth() - 2 * margin, 1);
}

// Each take moves the column down, so the order of the calls is the order on screen, and a new row
// must be inserted at its place. The pieces add up to 354 pixels, so with both margins the panel
// needs a height of 370. At 350 the Generate button, being last, shrinks from 40 to 20.
void ArrangerPanel::resized()
{
    const auto width = juce::jmax (0, getWidth() - 2 * margin);
    Column column;
    column.left = juce::jmax (0, getHeight() - 2 * topMargin);

    // A row wider than its room sticks out evenly on both sides. In a panel 400 wide, 368 are
    // free; the genre row needs 72 + 4 + 298 = 374 and starts at 16 - 3 = 13.
    const auto centred = [] (int freeWidth, int rowWidth) { return margin + (freeWidth - rowWidth) / 2; };
    const auto labelled = [&] (juce::Label& label, ChipSelector& chips, int chipsWidth)
    {
        const auto [top, height] = column.take (rowHeight);
        placeRow (centred (width, labelWidth + pieceGap + chipsWidth), top, height,
                  { { &label, labelWidth }, { nullptr, pieceGap }, { &chips, chipsWidth } });
    };

    {
        const auto [top, height] = column.take (rowHeight);
        // The help button claims its place at the right edge first, and the row is centred in what
        // remains. In a panel 340 wide the button starts at 300 and the row at 1; the auto-detect
        // label would run from 245 to 315 and is cut to 55 pixels.
        const auto helpWidth = juce::jmin (width, 24);
        helpButton.setBounds (margin + width - helpWidth, top, helpWidth, height);
        placeRow (centred (width - helpWidth, labelWidth + pieceGap + inputTypeChipsWidth + pieceGap + autoDetectWidth), top, height,
                  { { &inputTypeLabel, labelWidth },
                    { nullptr, pieceGap },
                    { &inputTypeChips, inputTypeChipsWidth },
                    { nullptr, pieceGap },
                    { &autoDetectLabel, autoDetectWidth } },
                  helpButton.getX());
    }

    column.take (gapHeight);
    labelled (genreLabel, genreChips, genreChipsWidth);

    column.take (gapHeight);
    // Kept in a member because paint draws the line later; the take reserves its one pixel of
    // height.
    firstSeparatorY = column.take (1).first;
    column.take (gapHeight);

    labelled (structureLabel, structureChips, structureChipsWidth);
    column.take (gapHeight);
    labelled (energyLabel, energyChips, energyChipsWidth);
    column.take (gapHeight);
    labelled (chordPatternLabel, chordPatternChips, patternChipsWidth);
    column.take (gapHeight);
    labelled (bassPatternLabel, bassPatternChips, patternChipsWidth);

    column.take (gapHeight);
    secondSeparatorY = column.take (1).first;
    column.take (gapHeight);

    {
        const auto [top, height] = column.take (24);
        statusLabel.setBounds (margin, top, width, height);
    }

    column.take (gapHeight);
    const auto [top, height] = column.take (40);
    // The button is at most 240 wide and shrinks with a narrower panel, staying centred.
    const auto buttonWidth = juce::jmin (width, 240);
    generateButton.setBounds (margin + (width - buttonWidth) / 2, top, buttonWidth, height);
}
