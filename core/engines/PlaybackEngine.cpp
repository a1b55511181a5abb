/*
 * Turns a MIDI buffer into a time-ordered list of events and sends an audio block the slice of
 * that list that falls within it. A start builds the list in preparedEvents under buildLock, then
 * swaps it with events under lock, so a render waits only for the swap. In a render,
 * renderChanging() splits the block at loop ends, renderSegment() sends what is due and
 * closePassAtLoopEnd() finishes a pass. Stored event times stay raw and are scaled on use, while
 * currentSamplePosition counts scaled samples. When a run is cut short, its notes move from
 * heldNotes to pendingReleaseNotes, and the next render sends their note-offs.
 */
#include "core/engines/PlaybackEngine.h"

#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr double defaultTempo = 120.0;
constexpr double defaultSampleRate = 44100.0;
constexpr int allNotesOffController = 123;
constexpr int sustainController = 64;

// The finite check matters because infinity passes a plain comparison with zero; NaN already fails
// that comparison.
bool isUsable (double value) noexcept
{
    return value > 0.0 && std::isfinite (value);
}

// A note-on with velocity 0 is a release in MIDI, so it does not count here; isNoteRelease() takes
// it instead.
bool isSoundingNoteOn (const juce::MidiMessage& message) noexcept
{
    return message.isNoteOn (false);
}

bool isNoteRelease (const juce::MidiMessage& message) noexcept
{
    return message.isNoteOff (true);
}

// Truncates to the sample the scaled time falls in: raw 333 at scale 0.75 is 249.75 and gives 249.
// Rendering, seeking and the quiet-stretch check all use this one rounding, so they agree on the
// sample an event belongs to.
juce::int64 scaledTime (int rawTime, double scale) noexcept
{
    return (juce::int64) ((double) rawTime * scale);
}
} // namespace

PlaybackEngine::PlaybackEngine() = default;
PlaybackEngine::~PlaybackEngine() = default;

//==============================================================================
double PlaybackEngine::effectiveRecordingTempo (double recordingTempoBpm) noexcept
{
    return isUsable (recordingTempoBpm) ? recordingTempoBpm : defaultTempo;
}

// An unusable host tempo falls back to the recording tempo, which gives a scale of 1. A clip
// recorded at 90 BPM under a 120 BPM host gives 0.75, so an event at raw sample 1000 is due at
// 750.
double PlaybackEngine::scaleFor (double recordingTempoBpm, double hostTempoBpm) noexcept
{
    const auto recording = effectiveRecordingTempo (recordingTempoBpm);
    const auto host = isUsable (hostTempoBpm) ? hostTempoBpm : recording;
    return recording / host;
}

double PlaybackEngine::blockScale (double recordingTempoBpm, double hostTempoBpm) noexcept
{
    // A session holds its tempos for long stretches: the division is made again only when one moved.
    if (recordingTempoBpm != scaledRecordingTempo || hostTempoBpm != scaledHostTempo)
    {
        scaledRecordingTempo = recordingTempoBpm;
        scaledHostTempo = hostTempoBpm;
        lastBlockScale = scaleFor (recordingTempoBpm, hostTempoBpm);
    }
    return lastBlockScale;
}

//==============================================================================
void PlaybackEngine::play (const juce::MidiBuffer& midi, double recordingTempoBpm, double hostTempoBpm)
{
    startRun (midi, {}, recordingTempoBpm, hostTempoBpm);
}

// The region and the loop flag are stored before the run is built, because startRun() reads the
// flag to decide on the tail and the loop length.
void PlaybackEngine::playWithLoopRegion (const juce::MidiBuffer& midi, double startSeconds, double endSeconds, double recordingTempoBpm,
                                         double hostTempoBpm)
{
    loopStartSeconds = startSeconds;
    loopEndSeconds = endSeconds;
    looping = true;

    // Written as a negated comparison so that a NaN length also takes the whole-buffer path.
    if (! (endSeconds - startSeconds > 0.0) || midi.isEmpty())
    {
        startRun (midi, {}, recordingTempoBpm, hostTempoBpm);
        return;
    }

    // One read of the rate serves both ends, so they are measured alike even if the owner changes
    // the rate meanwhile. At 48000 Hz a region from 1 s to 3 s becomes samples 48000 to 144000.
    const auto rate = sampleRate.load();
    RunSource source;
    source.region = true;
    source.regionStart = (int) (rate * startSeconds);
    source.regionEnd = (int) (rate * endSeconds);
    startRun (midi, source, recordingTempoBpm, hostTempoBpm);
}

// Fills preparedEvents, so the caller must hold buildLock. The three counters are only raised, and
// start from what the caller set. The buffer's time order carries over to the list, and the binary
// search and the early exits in rendering depend on it.
void PlaybackEngine::fillRunEvents (const juce::MidiBuffer& midi, const RunSource& source, int& largestTime, int& noteOns, int& copied)
{
    preparedEvents.clear();
    // The extra room is for the one all-notes-off per channel that a one-shot run appends.
    preparedEvents.reserve ((size_t) midi.getNumEvents() + numChannels);

    for (const auto metadata : midi)
    {
        auto time = metadata.samplePosition;

        if (source.region)
        {
            if (time < source.regionStart || time > source.regionEnd)
                continue;

            // Times are kept relative to the region start: with a region from 48000, an event at
            // 60000 is stored at 12000.
            time -= source.regionStart;
        }

        auto message = metadata.getMessage();
        message.setTimeStamp ((double) time);
        preparedEvents.push_back ({ message, time });

        largestTime = std::max (largestTime, time);
        if (isSoundingNoteOn (message))
            ++noteOns;
        ++copied;
    }
}

// Works in two stages: the list is built under buildLock alone, where copying may take long, and
// only the swap and the resets happen under the render lock. The order is buildLock first, then
// lock, as in adoptRun().
void PlaybackEngine::startRun (const juce::MidiBuffer& midi, const RunSource& source, double recordingTempoBpm, double hostTempoBpm)
{
    const BlockSpinLock::ScopedLockType building (buildLock);

    int largestTime = 0, noteOns = 0, copied = 0;
    fillRunEvents (midi, source, largestTime, noteOns, copied);

    const bool loopsNow = looping.load();
    // Guards the tail and the logged seconds against a rate that is zero, negative or not finite.
    const auto rate = isUsable (sampleRate.load()) ? sampleRate.load() : defaultSampleRate;

    // A one-shot run ends half a second after its last event with all notes off.
    if (copied > 0 && ! loopsNow)
    {
        // At 48000 Hz, a last event at 96000 puts the tail at 120000. It is a raw time like the
        // others, so it is stretched with the tempo, and it comes after every copied event, which
        // keeps the list in order.
        const auto tailTime = largestTime + (int) (rate * 0.5);

        for (int channel = 1; channel <= numChannels; ++channel)
        {
            auto message = juce::MidiMessage::controllerEvent (channel, allNotesOffController, 0);
            message.setTimeStamp ((double) tailTime);
            preparedEvents.push_back ({ message, tailTime });
        }
    }

    const auto recTempo = effectiveRecordingTempo (recordingTempoBpm);
    const auto scale = scaleFor (recTempo, hostTempoBpm);

    {
        const BlockSpinLock::ScopedLockType locked (lock);
        // Declared after the lock, so it is destroyed first: the sequence is even again before
        // another writer can get in.
        const StateChange changing (*this);

        // A start takes back a stop burst not yet sent, which would otherwise hit the new run's
        // first notes. The note-offs that stop() queued stay pending and are still sent.
        stopRequested = false;
        recordingTempo = recTempo;
        tempoScale = scale;
        firstBlockLogged = false;

        // Must come before isPlaying is set for the new run, since it asks whether the replaced
        // run was playing.
        if (isPlaying.load())
            moveHeldNotesToPendingRelease();
        else
            heldNotes.clear();

        // Exchanges the buffers without copying events. The old run's list is cleared later,
        // outside the render lock.
        std::swap (events, preparedEvents);
        nextEventIndex = 0;
        currentSamplePosition = 0;
        loopEndCarry = 0.0;

        // With nothing copied, the lengths of the previous run stay as they were.
        if (copied > 0)
        {
            totalLengthSamples = largestTime;
            // A one-shot run has no loop end, whatever an earlier looping run left behind.
            loopLengthSamples = ! loopsNow ? 0 : (source.region ? source.regionEnd - source.regionStart : largestTime);
        }

        // The tail is only added to a run with copied events, so an empty list here means there
        // was nothing to play.
        isPlaying = ! events.empty();
    }

    // The replaced run's events; clearing keeps the capacity for the next start.
    preparedEvents.clear();

    using Line = LogLineBuilder;

    // Built on the stack: a start may run on the audio thread with debug logging on.
    if (copied > 0 && OVLogger::isDebugEnabled())
        OVLogger::getInstance()->logDebug (
            Line() << "Play: " << noteOns << " notes, " << Line::fixed ((double) largestTime / rate, 2) << "s"
                   << " recTempo=" << Line::fixed (recTempo, 1) << " scale=" << Line::fixed (scale, 3) << (loopsNow ? " [loop]" : ""));

    if (source.region && OVLogger::isDebugEnabled())
        OVLogger::getInstance()->logDebug (Line() << "playWithLoopRegion: start=" << Line::fixed (loopStartSeconds.load(), 4)
                                                  << "s end=" << Line::fixed (loopEndSeconds.load(), 4) << "s"
                                                  << " durSamples=" << (source.regionEnd - source.regionStart)
                                                  << " filteredEvents=" << copied << " lastEvent=" << largestTime);
}

// Reserves in preparedEvents, the list the next start fills. The lists swap at each start, so the
// room goes with that run into events and has to be reserved again for a later one.
void PlaybackEngine::reserveEvents (int numEvents)
{
    const BlockSpinLock::ScopedLockType building (buildLock);
    preparedEvents.reserve ((size_t) std::max (0, numEvents) + numChannels);
}

void PlaybackEngine::adoptRun (PlaybackEngine& prepared, double hostTempoBpm)
{
    // Adopting itself would take the same lock twice below.
    if (&prepared == this)
        return;

    const BlockSpinLock::ScopedLockType building (buildLock);
    const BlockSpinLock::ScopedLockType preparedLocked (prepared.lock);
    const BlockSpinLock::ScopedLockType locked (lock);
    // Both engines change state, so readers of either one must see an odd sequence until the swap
    // is complete.
    const StateChange changingPrepared (prepared);
    const StateChange changing (*this);

    looping = prepared.looping.load();
    loopStartSeconds = prepared.loopStartSeconds.load();
    loopEndSeconds = prepared.loopEndSeconds.load();

    stopRequested = false;
    recordingTempo = prepared.recordingTempo.load();
    // Scaled afresh for the tempo given here, as the prepared engine may have been started under
    // another one.
    tempoScale = scaleFor (recordingTempo.load(), hostTempoBpm);
    firstBlockLogged = false;

    if (isPlaying.load())
        moveHeldNotesToPendingRelease();
    else
        heldNotes.clear();

    // The prepared engine receives this engine's old list, so freeing that memory is left to
    // whoever owns it.
    std::swap (events, prepared.events);
    nextEventIndex = 0;
    currentSamplePosition = 0;
    loopEndCarry = 0.0;

    // An empty run keeps the lengths an earlier run left, as starting it here would.
    if (! events.empty())
    {
        totalLengthSamples = prepared.totalLengthSamples.load();
        loopLengthSamples = prepared.loopLengthSamples.load();
    }

    isPlaying = ! events.empty();
    // What the prepared engine holds now is the replaced run, which must not play from there.
    prepared.isPlaying = false;
    prepared.nextEventIndex = 0;
}

//==============================================================================
void PlaybackEngine::stop()
{
    // Drops the run at once but leaves the sound to the next render: held notes become pending
    // note-offs, and stopRequested asks for the burst on all channels.
    const BlockSpinLock::ScopedLockType locked (lock);
    const StateChange changing (*this);

    isPlaying = false;
    nextEventIndex = 0;
    currentSamplePosition = 0;
    totalLengthSamples = 0;
    loopLengthSamples = 0;
    moveHeldNotesToPendingRelease();
    events.clear();
    stopRequested = true;
}

void PlaybackEngine::setSamplePosition (juce::int64 position)
{
    const BlockSpinLock::ScopedLockType locked (lock);
    const StateChange changing (*this);

    // Uses the scale of the last start or render, because no host tempo is passed in.
    const auto scale = tempoScale.load();
    const auto loopEnd = loopLengthSamples.load() > 0 ? scaledTime (loopLengthSamples.load(), scale) : 0;

    // The second addition brings negative positions into range, since the remainder keeps the
    // sign. With a loop end of 1000, position 2300 becomes 300 and -1 becomes 999.
    if (loopEnd > 0)
        position = ((position % loopEnd) + loopEnd) % loopEnd;
    else
        position = std::max<juce::int64> (0, position);

    // Setting the position it already has cuts no notes, so an owner may repeat the same position
    // without a gap in the sound.
    if (position != currentSamplePosition.load())
        moveHeldNotesToPendingRelease();

    currentSamplePosition = position;
    nextEventIndex = firstEventAtOrAfter (position, scale);
    // A fraction carried over from earlier passes means nothing after a jump.
    loopEndCarry = 0.0;
}

// A binary search, valid because the list is in time order and scaling by a positive factor keeps
// that order. Raw times 0, 480 and 960 at scale 0.5 are due at 0, 240 and 480, so position 240
// gives index 1. Past the last event it returns the list's size, which rendering reads as nothing
// left.
int PlaybackEngine::firstEventAtOrAfter (juce::int64 scaledPosition, double scale) const noexcept
{
    const auto found = std::partition_point (events.begin(), events.end(),
                                             [scaledPosition, scale] (const PlaybackEvent& e)
                                             { return scaledTime (e.samplePosition, scale) < scaledPosition; });
    return (int) std::distance (events.begin(), found);
}

//==============================================================================
void PlaybackEngine::addStopBurst (juce::MidiBuffer& out)
{
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        out.addEvent (juce::MidiMessage::controllerEvent (channel, allNotesOffController, 0), 0);
        // The pedal is lifted as well, since a receiver with sustain down may hold its notes
        // through an all-notes-off.
        out.addEvent (juce::MidiMessage::controllerEvent (channel, sustainController, 0), 0);
    }
}

void PlaybackEngine::moveHeldNotesToPendingRelease() noexcept
{
    if (heldNotes.isEmpty())
        return;

    // Merges rather than replaces, so notes from several jumps or starts between two renders are
    // all released.
    pendingReleaseNotes.addAll (heldNotes);
    heldNotes.clear();
    releasePending = true;
}

// The note-offs go to offset 0 before the run's own events are added. MidiBuffer keeps insertion
// order at equal times, so a new note-on at offset 0 follows the release of the same note and is
// not cut by it.
void PlaybackEngine::releasePendingNotes (juce::MidiBuffer& out)
{
    pendingReleaseNotes.forEach ([&out] (int channel, int note) { out.addEvent (juce::MidiMessage::noteOff (channel + 1, note), 0); });
    pendingReleaseNotes.clear();
}

// Follows what was actually sent. NoteSet counts channels from 0 and MidiMessage from 1, hence the
// subtraction here and the addition where note-offs are made.
void PlaybackEngine::trackHeldNote (const juce::MidiMessage& message) noexcept
{
    if (isSoundingNoteOn (message))
        heldNotes.add (message.getChannel() - 1, message.getNoteNumber());
    else if (isNoteRelease (message))
        heldNotes.remove (message.getChannel() - 1, message.getNoteNumber());
}

//==============================================================================
void PlaybackEngine::fillNextBlock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm)
{
    renderBlock (out, numSamples, hostTempoBpm, OwnLock::take);
}

void PlaybackEngine::fillNextBlockUnderOwnerLock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm)
{
    renderBlock (out, numSamples, hostTempoBpm, OwnLock::heldByOwner);
}

void PlaybackEngine::renderBlock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm, OwnLock ownLock)
{
    // Looked at before it is taken: an engine renders every block, and a stop is rare.
    if (stopRequested.load (std::memory_order_relaxed) && stopRequested.exchange (false))
        addStopBurst (out);

    // Pending releases keep an engine rendering after it has stopped; without them the check costs
    // no lock.
    if (! isPlaying.load() && ! releasePending.load())
        return;

    // Tries the cheap way first. A start, a stop or a jump changes the sequence, so
    // moveOnIfNothingDue() refuses after it and the full render sends the releases.
    const auto renderHeld = [&]
    { return moveOnIfNothingDue (numSamples, hostTempoBpm) ? BlockRendered {} : renderUnderLock (out, numSamples, hostTempoBpm); };

    BlockRendered rendered;
    if (ownLock == OwnLock::take)
    {
        const BlockSpinLock::ScopedLockType locked (lock);
        rendered = renderHeld();
    }
    else
    {
        rendered = renderHeld();
    }

    if (rendered.firstBlock || rendered.wraps > 0)
        logRenderedBlock (rendered, numSamples);
}

PlaybackEngine::BlockRendered PlaybackEngine::renderUnderLock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm)
{
    BlockRendered rendered;
    {
        // The inner scope ends the change before the sequence is remembered. Read inside it, the
        // sequence would be odd and no later block would match it.
        const StateChange changing (*this);
        rendered = renderChanging (out, numSamples, hostTempoBpm);
    }

    rememberQuietStretch (rendered, hostTempoBpm);
    return rendered;
}

void PlaybackEngine::rememberQuietStretch (const BlockRendered& rendered, double hostTempoBpm) noexcept
{
    // Only a render that went through a playing run leaves a usable forecast; after any other, the
    // next block is rendered in full.
    quiet.valid = rendered.playing;
    if (! quiet.valid)
        return;

    quiet.sequence = stateSequence.load (std::memory_order_relaxed);
    quiet.hostTempo = hostTempoBpm;
    quiet.loopEnd = rendered.loopEnd;
    // With no event left, the largest value makes the loop end the only limit on the quiet
    // stretch.
    quiet.nextEventTime = nextEventIndex < (int) events.size() ? scaledTime (events[(size_t) nextEventIndex].samplePosition, rendered.scale)
                                                               : std::numeric_limits<juce::int64>::max();
}

PlaybackEngine::BlockRendered PlaybackEngine::renderChanging (juce::MidiBuffer& out, int numSamples, double hostTempoBpm)
{
    BlockRendered rendered;

    // Comes before the isPlaying check, because a stopped run still owes its note-offs.
    if (releasePending.load (std::memory_order_relaxed) && releasePending.exchange (false))
        releasePendingNotes (out);

    if (! isPlaying.load())
        return rendered;

    const auto scale = blockScale (recordingTempo.load(), hostTempoBpm);
    rendered.scale = scale;
    // The values of every block are stored with release inside the state change, and only when
    // they moved: no locked store for what a steady session leaves as it is.
    if (tempoScale.load (std::memory_order_relaxed) != scale)
        tempoScale.store (scale, std::memory_order_release);

    if (events.empty())
    {
        isPlaying = false;
        return rendered;
    }

    // An empty block still sends pending releases but moves nothing on.
    if (numSamples <= 0)
        return rendered;

    // A scaled loop is rarely a whole number of samples: each pass ends on the sample its
    // exact end falls in, and the fraction carries over to the next, so passes never drift.
    const double exactLoopEnd = loopLengthSamples.load() > 0 ? (double) loopLengthSamples.load() * scale : 0.0;
    // With an exact length of 1000.5, the passes last 1000, 1001, 1000 samples and so on: the
    // first leaves a carry of 0.5, which the second uses up.
    auto loopEnd = (juce::int64) (exactLoopEnd + loopEndCarry);
    auto position = currentSamplePosition.load();
    int offset = 0;

    // A loop that ends inside the block goes on from its start in the same block, so every
    // pass lasts exactly the loop's length and the loop never drifts against the host's bars.
    for (;;)
    {
        const auto segmentEnd = position + (numSamples - offset);

        // A block that ends exactly on the loop end wraps now, not in the next block. A loop end
        // of 0 means no loop, or one shorter than a sample; treating it as endless also keeps this
        // loop from spinning without moving on.
        if (loopEnd <= 0 || segmentEnd < loopEnd)
        {
            renderSegment (out, position, segmentEnd, offset, scale);
            position = segmentEnd;
            break;
        }

        renderSegment (out, position, loopEnd, offset, scale);
        // From position 900 with the loop end at 1000, a block of 256 wraps at offset 100 and the
        // new pass fills the other 156 samples. The maximum covers a position already past the
        // loop end, as when a faster host tempo has shortened the loop.
        const auto wrapOffset = offset + (int) std::max<juce::int64> (0, loopEnd - position);
        // When the loop end is the block's own end, the closing events are pulled back to its last
        // sample, as offset numSamples lies outside the block.
        closePassAtLoopEnd (out, std::min (wrapOffset, numSamples - 1), numSamples);

        ++rendered.wraps;
        rendered.lastWrapPosition = segmentEnd;
        loopRestarted = true;
        nextEventIndex = 0;
        position = 0;
        offset = wrapOffset;
        // Keeps the fraction below one whole sample, even with rounding error.
        loopEndCarry = std::clamp (exactLoopEnd + loopEndCarry - (double) loopEnd, 0.0, 0.999999);
        loopEnd = (juce::int64) (exactLoopEnd + loopEndCarry);

        if (offset >= numSamples)
            break;
    }

    rendered.playing = true;
    rendered.loopEnd = loopEnd;
    if (lastBlockSize.load (std::memory_order_relaxed) != numSamples)
        lastBlockSize.store (numSamples, std::memory_order_release);
    currentSamplePosition.store (position, std::memory_order_release);
    // The plain load spares later blocks the atomic exchange.
    rendered.firstBlock = ! firstBlockLogged.load (std::memory_order_relaxed) && ! firstBlockLogged.exchange (true);
    return rendered;
}

void PlaybackEngine::logRenderedBlock (const BlockRendered& rendered, int numSamples) const
{
    if (! OVLogger::isDebugEnabled())
        return;

    using Line = LogLineBuilder;

    if (rendered.firstBlock)
        OVLogger::getInstance()->logDebug (Line() << "Playback block: samples=" << numSamples << " scale="
                                                  << Line::fixed (rendered.scale, 3) << " sr=" << Line::fixed (sampleRate.load(), 0));
    if (rendered.wraps > 0)
        OVLogger::getInstance()->logDebug (Line()
                                           << "Loop restart at pos=" << rendered.lastWrapPosition << " loopDur=" << rendered.loopEnd);
}

// Sends the events from `from` up to but not including `to`. nextEventIndex stays on the first
// event not yet due, so the next segment carries on from there.
void PlaybackEngine::renderSegment (juce::MidiBuffer& out, juce::int64 from, juce::int64 to, int blockOffset, double scale)
{
    const auto count = (int) events.size();

    for (; nextEventIndex < count; ++nextEventIndex)
    {
        const auto& event = events[(size_t) nextEventIndex];
        // Scaled anew at each render, so a change of host tempo moves the events still to come.
        const auto time = scaledTime (event.samplePosition, scale);

        if (time >= to)
            break;

        // An event behind the position is passed over. If the scale drops from 1 to 0.5 at
        // position 800, raw time 1000 is now due at 500, which has gone by.
        if (time < from)
            continue;

        out.addEvent (event.message, blockOffset + (int) (time - from));
        trackHeldNote (event.message);
    }
}

// Runs before the caller resets nextEventIndex, since it drains the rest of the list. Then it
// releases the held notes that are not struck again near the loop's start.
void PlaybackEngine::closePassAtLoopEnd (juce::MidiBuffer& out, int endOffset, int numSamples)
{
    // What is left of this pass lies on the loop end: its note-offs and other events close the
    // pass; a note-on there would only sound for an instant and is left out.
    for (const auto count = (int) events.size(); nextEventIndex < count; ++nextEventIndex)
    {
        const auto& message = events[(size_t) nextEventIndex].message;

        if (isSoundingNoteOn (message))
            continue;

        out.addEvent (message, endOffset);
        trackHeldNote (message);
    }

    // Notes that the loop's start strikes again keep sounding into the next pass.
    if (heldNotes.isEmpty())
        return;

    NoteSet restarted;
    const auto startWindow = std::max (64, numSamples);

    for (const auto& event : events)
    {
        // The list is in time order, so the first event beyond the window ends the search.
        if (event.samplePosition > startWindow)
            break;

        if (isSoundingNoteOn (event.message))
            restarted.add (event.message.getChannel() - 1, event.message.getNoteNumber());
    }

    heldNotes.forEach (
        [&] (int channel, int note)
        {
            if (! restarted.contains (channel, note))
                out.addEvent (juce::MidiMessage::noteOff (channel + 1, note), endOffset);
        });

    // Also forgets the notes left sounding; their note-on in the new pass adds them again.
    heldNotes.clear();
}

//==============================================================================
float PlaybackEngine::getCurrentProgress (int blocksBehind) const
{
    return getState().progress (blocksBehind);
}

PlaybackEngine::State PlaybackEngine::getState() const noexcept
{
    // The writers bump the sequence before and after each change; a copy taken while it was odd,
    // or while it moved, may mix two moments and is taken again.
    for (int attempt = 0;; ++attempt)
    {
        const auto before = stateSequence.load();

        State state;
        state.playing = isPlaying.load();
        state.looping = looping.load();
        state.position = currentSamplePosition.load();
        state.totalLengthSamples = totalLengthSamples.load();
        state.loopLengthSamples = loopLengthSamples.load();
        state.lastBlockSize = lastBlockSize.load();
        state.tempoScale = tempoScale.load();
        state.sampleRate = sampleRate.load();

        if ((before & 1u) == 0 && stateSequence.load() == before)
            return state;

        // After 64 failed tries the writer may be suspended in the middle of a change, so this
        // thread gives up its turn to let it finish.
        if (attempt >= 64)
            std::this_thread::yield();
    }
}

// The position is the end of the last block, so one block is taken off in any case, plus
// blocksBehind more. At position 4096 with blocks of 512 and blocksBehind 1, that leaves 3072,
// which is 0.5 of a length of 6144 at scale 1.
float PlaybackEngine::State::progress (int blocksBehind) const noexcept
{
    if (! playing)
        return -1.0f;

    const auto blockSize = (juce::int64) std::max (0, lastBlockSize);
    const auto behind = std::max<juce::int64> (0, position - (std::max (blocksBehind, 0) + 1) * blockSize);

    auto length = (juce::int64) totalLengthSamples;
    if (looping && loopLengthSamples >= 1)
        length = loopLengthSamples;

    if (length < 1)
        return -1.0f;

    // The position is in scaled samples, so the raw length is scaled too; the floor of 1 keeps the
    // division valid for tiny lengths.
    const auto scaledLength = std::max (1.0, (double) length * tempoScale);
    return (float) std::min (1.0, (double) behind / scaledLength);
}

double PlaybackEngine::State::positionSeconds (int blocksBehind) const noexcept
{
    const auto blockSize = (juce::int64) std::max (0, lastBlockSize);
    const auto behind = std::max<juce::int64> (0, position - (std::max (blocksBehind, 0) + 1) * blockSize);

    if (sampleRate <= 0.0)
        return 0.0;

    // Dividing by the scale turns host time back into clip time: 96000 samples at 48000 Hz are 2 s
    // for the host, but 1 s of the clip at scale 2.
    return (double) behind / sampleRate / (tempoScale > 0.0 ? tempoScale : 1.0);
}
