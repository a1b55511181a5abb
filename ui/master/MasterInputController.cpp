/*
 * Moves the master take between its sources, the processor, the piano roll and the settings' MIDI
 * history. The processor holds the take, while the roll shows it and owns the loop. Loop and
 * length are read back from the roll's model into the processor's saved timing, so the roll has to
 * be loaded before the timing is written. inputHistoryTimestamp ties the current input to its
 * history entry, which lets a later loop edit update that entry. Two flags follow a recording, so
 * that its late stopped state is ignored when another source has replaced the take.
 */
#include "ui/master/MasterInputController.h"

#include "ai/MusicAnalyzer.h"
#include "core/engines/Generation.h"
#include "core/engines/TimingLimits.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/master/TranscriptionControls.h"
#include "ui/views/PianoRoll.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackTempo = 120.0;

OVLogger& logger()
{
    return *OVLogger::getInstance();
}

double usableTempo (double bpm)
{
    return bpm > 0.0 && std::isfinite (bpm) ? bpm : fallbackTempo;
}

double largestEventTime (const juce::MidiBuffer& midi)
{
    return midi.isEmpty() ? 0.0 : (double) midi.getLastEventTime();
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

bool readAutoRecordSetting()
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    const auto& root = settings.getConfigData();
    if (auto* object = root.getDynamicObject())
        if (object->hasProperty ("autoRecordOnPlay"))
            return (bool) object->getProperty ("autoRecordOnPlay");
    return true;
}

/** `midi` with every time scaled by `timeScale`, rounded to the nearest sample and never before 0. */
juce::MidiBuffer scaledTimes (const juce::MidiBuffer& midi, double timeScale)
{
    if (timeScale == 1.0)
        return midi;

    juce::MidiBuffer converted;
    for (const auto metadata : midi)
    {
        const auto t = std::nearbyint ((double) metadata.samplePosition * timeScale);
        // The limit is applied before the cast, because turning a double beyond the range of int
        // into an int is undefined.
        converted.addEvent (metadata.getMessage(), (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), t));
    }
    return converted;
}

Generation generationFromClip (const MasterInputController::CreatedClip& clip)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = clip.name + ".mid";
    generation.midi = clip.midi;
    generation.transformationType = "from-scratch";
    generation.algorithmName = clip.algorithmId.isNotEmpty() ? clip.algorithmId : juce::String ("chord-markov");
    generation.parameters = clip.params;
    generation.isFavorite = false;
    generation.timestamp = juce::Time::currentTimeMillis();
    generation.generationTempo = clip.tempo;
    generation.sampleRateHz = clip.sampleRate;
    generation.isSelectedForPlay = false;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = clip.lengthSeconds;
    return generation;
}
} // namespace

//==============================================================================
MasterInputController::MasterInputController (OrvantisAudioProcessor& p, PianoRoll& r, Events e)
    : processor (p),
      roll (r),
      events (std::move (e))
{
    // The callbacks hold weak references and check that the event is set, so a late call from the
    // processor, or an event the owner left out, does nothing.
    processor.onTranscriptionFinished = [safe = juce::WeakReference<MasterInputController> (this)] (bool success)
    {
        if (auto* controller = safe.get())
            if (controller->events.transcriptionFinished)
                controller->events.transcriptionFinished (success);
    };
    processor.onRetranscriptionRequested = [safe = juce::WeakReference<MasterInputController> (this)]
    {
        if (auto* controller = safe.get())
            if (controller->events.transcriptionRedone)
                controller->events.transcriptionRedone();
    };
    processor.onRecordStateChanged = [safe = juce::WeakReference<MasterInputController> (this)] (RecordState state)
    {
        if (auto* controller = safe.get())
            controller->recordStateChanged (state);
    };
}

MasterInputController::~MasterInputController()
{
    processor.onRecordStateChanged = nullptr;
    processor.onTranscriptionFinished = nullptr;
    processor.onRetranscriptionRequested = nullptr;
}

//==============================================================================
PlaybackSnapshot MasterInputController::getPlaybackSnapshot() const
{
    return processor.getPlaybackSnapshot();
}

RecordState MasterInputController::getRecordState() const noexcept
{
    return processor.getRecordState();
}

bool MasterInputController::isMasterPlaying() const
{
    return processor.getPlaybackSnapshot().master.playing;
}

double MasterInputController::getTakeTempo() const noexcept
{
    return processor.getMasterTakeTempo();
}

double MasterInputController::getHostTempo() const noexcept
{
    return processor.getUsableHostTempo();
}

bool MasterInputController::restoreAutoRecord()
{
    const bool autoRecord = readAutoRecordSetting();
    processor.setAutoRecordOnPlay (autoRecord);
    return autoRecord;
}

void MasterInputController::setAutoRecord (bool on)
{
    processor.setAutoRecordOnPlay (on);
    auto& settings = *SettingsManager::getInstance();
    {
        const juce::ScopedLock lock (settings.getLock());
        if (auto* root = settings.getConfigData().getDynamicObject())
            root->setProperty ("autoRecordOnPlay", on);
    }
    settings.save();
}

//==============================================================================
// Recording.

void MasterInputController::startRecording()
{
    processor.startRecording();
    awaitingRecordingStop = true;
    takeReplacedDuringRecording = false;
    logger().logInfo ("Recording started (MIDI-only instrument variant)");
    roll.startRecording();
}

// Rounds the recording up to whole units of two beats and adds one more. At 120 BPM a unit is 1
// second, so 3.2 seconds become 4 + 1 = 5; at 90 BPM it is 1.333 seconds, and they become 4 +
// 1.333 = 5.333. An unusable tempo counts as 120.
double MasterInputController::paddedRecordingLength (double recordedSeconds, double tempo)
{
    const double unit = 120.0 / usableTempo (tempo);
    return unit * std::ceil (recordedSeconds / unit) + unit;
}

// Length and tempo are taken before the recording is stopped, and the take is copied after it, so
// the copy is the finished one.
MasterInputController::FinishedTake MasterInputController::stopRecording()
{
    const auto state = processor.getRecordState();
    const double rate = processor.getUsableSampleRate();
    const double L = state != RecordState::Idle ? (double) processor.getRecordedSamples() / rate : -1.0;
    const double T = processor.getMasterTakeTempo();
    const double P = paddedRecordingLength (L, T);
    logger().logDebug ("Recording: " + fixed (L, 2) + "s -> padded: " + fixed (P, 2) + "s");

    stopRunningRecording();
    return placeFinishedTake (P, T);
}

MasterInputController::FinishedTake MasterInputController::takeFinishedRecording()
{
    const double L = (double) processor.getRecordedSamples() / processor.getUsableSampleRate();
    const double T = processor.getMasterTakeTempo();
    return placeFinishedTake (paddedRecordingLength (L, T), T);
}

// The roll gets the take first, because the loop written to the saved timing is read from the
// roll's model and would otherwise be the previous take's. The length saved is the padded one.
MasterInputController::FinishedTake MasterInputController::placeFinishedTake (double paddedSeconds, double tempo)
{
    FinishedTake finished { processor.copyMasterTake(), paddedSeconds, tempo };
    roll.setMidiData (finished.take, processor.getUsableSampleRate(), paddedSeconds, tempo);
    roll.stopRecording();
    processor.setMasterInputTiming (paddedSeconds, roll.getModel().getLoopStart(), roll.getModel().getLoopEnd());
    return finished;
}

void MasterInputController::addRecordingToHistory (const FinishedTake& finished, bool stoppedByHost)
{
    logger().logDebug (juce::String (stoppedByHost ? "Auto-record stopped" : "Recording stopped")
                       + ", checking MIDI buffer: " + juce::String (finished.take.getNumEvents()) + " events");
    if (finished.take.isEmpty())
        return;
    if (stoppedByHost)
        logger().logDebug ("Adding MIDI history entry (auto-record)...");
    // Equal loop start and end mean that no loop is stored: restoreHistoryEntry sets a loop only
    // when the end lies after the start.
    addHistoryEntry (finished.take, finished.tempo, "Recording", "Recording", 0.0, 0.0);
}

// The length is the time recorded so far, without padding, and the saved timing is left alone
// until the take is finished.
void MasterInputController::showGrowingTake()
{
    const double rate = processor.getUsableSampleRate();
    roll.setMidiData (processor.copyMasterTake(), rate, (double) processor.getRecordedSamples() / rate, processor.getMasterTakeTempo());
}

void MasterInputController::stopRunningRecording()
{
    if (processor.isRecording())
        processor.stopRecording();
}

// Idle is passed over. A stopped state that belongs to a replaced take clears the flags but raises
// no event, since the owner would otherwise take the new input for a finished recording.
void MasterInputController::recordStateChanged (RecordState state)
{
    if (state == RecordState::Recording)
    {
        awaitingRecordingStop = true;
        takeReplacedDuringRecording = false;
        if (events.recordingStarted)
            events.recordingStarted();
    }
    else if (state == RecordState::Stopped)
    {
        const bool stale = takeReplacedDuringRecording;
        awaitingRecordingStop = false;
        takeReplacedDuringRecording = false;
        if (stale)
        {
            // The take this update describes was replaced by another input meanwhile.
            logger().logDebug ("LeftPanel: skipped the stopped state of a replaced take");
            return;
        }
        if (events.recordingStopped)
            events.recordingStopped();
    }
}

//==============================================================================
// The takes of the other sources.

void MasterInputController::markTakeReplacedWhileRecording()
{
    // awaitingRecordingStop stays true after the processor has stopped, until the stopped state is
    // handled here; isRecording covers a recording whose start has not been reported yet. Either
    // way, a stopped state is still to come.
    if (awaitingRecordingStop || processor.isRecording())
        takeReplacedDuringRecording = true;
}

void MasterInputController::installTake (const juce::MidiBuffer& midi, double tempo)
{
    markTakeReplacedWhileRecording();
    processor.installMasterTake (midi, tempo);

    if (roll.isRecording())
        roll.stopRecording();
}

// Shows the take that the processor already holds; nothing is installed or added to the history. A
// saved length of zero or less is passed to the roll as -1.
double MasterInputController::restoreSavedTake()
{
    const auto take = processor.copyMasterTake();
    const auto tempo = processor.getMasterTakeTempo();
    const auto savedTiming = processor.getMasterInputTiming();
    const auto length = savedTiming.lengthSeconds;
    roll.setMidiData (take, processor.getUsableSampleRate(), length > 0.0 ? length : -1.0, tempo);

    const auto savedStart = savedTiming.loopStartSeconds, savedEnd = savedTiming.loopEndSeconds;
    // Applied after the take is in the roll, so that loading cannot overwrite it. An empty saved
    // loop leaves the roll's own in place.
    if (savedStart < savedEnd)
    {
        roll.getModel().setLoop (savedStart, savedEnd);
    }
    return tempo;
}

bool MasterInputController::wasPreviousTakeKept() const noexcept
{
    return processor.wasPreviousTakeKept();
}

double MasterInputController::showKeptTake()
{
    // The saved timing is only written when a take is placed, so it still holds the kept take's.
    const auto tempo = restoreSavedTake();
    roll.stopRecording();
    return tempo;
}

// Does not load the roll: writeInputTiming saves whatever length and loop the roll shows, so the
// file must be in the roll before this call. The file takes on the host's tempo.
double MasterInputController::installFile (const juce::MidiBuffer& midi, const juce::String& name)
{
    const double hostTempo = processor.getUsableHostTempo();
    installTake (midi, hostTempo);
    writeInputTiming();

    // An empty file gets no entry, and the link to the previous input's entry is cut so that a
    // loop edit cannot change it.
    if (! midi.isEmpty())
        addHistoryEntry (midi, hostTempo, "MIDI Import", name, 0.0, 0.0);
    else
        forgetHistoryEntry();
    return hostTempo;
}

// Scales positions so that each event keeps its time in seconds: sample 44100 at 44100 Hz becomes
// sample 48000 at 48000 Hz. If a rate is unusable, or the two are equal, the notes come back
// unchanged.
juce::MidiBuffer MasterInputController::convertSampleRate (const juce::MidiBuffer& midi, double fromRate, double toRate)
{
    if (! TimingLimits::isUsableSampleRate (fromRate) || ! TimingLimits::isUsableSampleRate (toRate)
        || std::abs (fromRate - toRate) < 1.0e-6)
        return midi;

    const double ratio = toRate / fromRate;
    juce::MidiBuffer converted;
    for (const auto metadata : midi)
        converted.addEvent (metadata.getMessage(), (int) std::llround ((double) metadata.samplePosition * ratio));
    return converted;
}

// Takes a generation as the new input at its own tempo, not the host's, so only the sample rate
// needs converting. The length returned is the time of the last event, which can be shorter than
// lengthSeconds.
MasterInputController::GenerationTake MasterInputController::installGeneration (const juce::MidiBuffer& midi, double sampleRate,
                                                                                double tempo, double lengthSeconds)
{
    const double takeTempo = usableTempo (tempo);
    const double rate = processor.getUsableSampleRate();
    const auto converted = convertSampleRate (midi, sampleRate, rate);

    installTake (converted, takeTempo);
    roll.setMidiData (converted, rate, lengthSeconds > 0.0 ? lengthSeconds : -1.0, takeTempo);
    roll.zoomToFit();
    writeInputTiming();

    // The generation's own history entry is not this input's: a loop edit leaves the history alone.
    forgetHistoryEntry();
    logger().logInfo ("LeftPanel: Loaded MIDI from generation (" + juce::String (converted.getNumEvents()) + " events)");
    return { takeTempo, largestEventTime (converted) / rate };
}

// Brings an old entry back at the host's present tempo. The notes and the loop are rescaled and a
// new length is worked out, then the result is offered to the history as an entry of its own, so
// that loop edits go to the phrase as it now stands.
MasterInputController::RestoredEntry MasterInputController::restoreHistoryEntry (const juce::MidiBuffer& midi,
                                                                                 const MidiHistoryEntry& entry)
{
    // A hand-edited entry is read through the same limits as a saved project: a tempo, rate or
    // loop beyond belief takes its fallback, so no time below overflows.
    const double S = TimingLimits::tempoOr (entry.tempo, fallbackTempo);
    const double hostTempo = processor.getHostTempo();
    const double N = TimingLimits::tempoOr (hostTempo, S);
    const double rate = processor.getUsableSampleRate();

    // Keep the phrase's length in beats at the new tempo, and its times at the processor's rate.
    const double timeScale =
        (std::abs (S - N) < 0.001 ? 1.0 : S / N) * (TimingLimits::isUsableSampleRate (entry.sampleRate) ? rate / entry.sampleRate : 1.0);
    // For an entry at 120 BPM and 44100 Hz, with the host at 100 BPM and the processor at 48000
    // Hz, the scale is 1.2 * 48000 / 44100. An event at sample 44100, 1 second in, moves to sample
    // 57600, 1.2 seconds in, which is two beats at either tempo.
    const auto converted = scaledTimes (midi, timeScale);

    installTake (converted, N);

    // Loop times are in seconds, so only the tempo ratio applies to them, not the sample rate: at
    // 1.2, a loop from 2 to 6 seconds becomes 2.4 to 7.2.
    const double r = (TimingLimits::isUsableTempo (entry.tempo) ? entry.tempo : N) / N;
    const auto entryStart = TimingLimits::phraseSecondsOrZero (entry.loopStart);
    const auto entryEnd = TimingLimits::phraseSecondsOrZero (entry.loopEnd);
    const double ls = entryStart * r, le = entryEnd * r;
    const double L = largestEventTime (converted) / rate;
    const double bar = 240.0 / N;
    // Rounds up to whole bars of four beats. At 100 BPM a bar is 2.4 seconds, so a last event at 5
    // seconds gives 3 bars, 7.2 seconds. A loop that ends later, say at 9.6 seconds, makes the
    // phrase that long instead.
    const double P = bar * std::ceil (L / bar);
    double len = (P < le && ls < le) ? le : P;

    roll.setMidiData (converted, rate, len, N);
    len = roll.getModel().getLengthSeconds();

    const bool restoredLoop = le > ls;
    if (restoredLoop)
    {
        const double start = ls < 0.0 ? 0.0 : juce::jmin (len, ls);
        const double end = le < start ? start : juce::jmin (len, le);
        roll.getModel().setLoop (start, end);
    }
    writeInputTiming();

    // Stored with the converted times and the new tempo; when the entry had no loop, the whole
    // phrase is stored as its loop.
    addHistoryEntry (converted, N, "History", entry.name, restoredLoop ? roll.getModel().getLoopStart() : 0.0,
                     restoredLoop ? roll.getModel().getLoopEnd() : len);
    return { N, len, restoredLoop, converted.getNumEvents() };
}

TestMidiMenu::InstalledTake MasterInputController::installTestPhrase (const TestMidiMenu::LoadedPhrase& phrase)
{
    markTakeReplacedWhileRecording();
    return TestMidiMenu::installIntoTake (processor, roll, phrase);
}

MasterInputController::TranscribedTake MasterInputController::installTranscription()
{
    if (awaitingRecordingStop)
        takeReplacedDuringRecording = true;

    const double hostTempo = processor.getUsableHostTempo();
    TranscriptionControls::installTranscribedTake (processor, roll, 0.0);
    return { processor.copyMasterTake(), hostTempo };
}

// The processor already holds the new take. The roll is given the saved length, and neither the
// saved timing nor the history is written.
juce::MidiBuffer MasterInputController::showRedoneTranscription()
{
    const auto take = processor.copyMasterTake();
    roll.setMidiData (take, processor.getUsableSampleRate(), processor.getMasterInputTiming().lengthSeconds,
                      processor.getUsableHostTempo());
    return take;
}

juce::String MasterInputController::detectKey (const juce::MidiBuffer& take, double tempo) const
{
    return MusicAnalyzer::extractMetadata (take, processor.getUsableSampleRate(), tempo).key;
}

void MasterInputController::addCreatedGenerations (const std::vector<CreatedClip>& clips)
{
    juce::Array<Generation> generations;
    for (const auto& clip : clips)
        generations.add (generationFromClip (clip));
    processor.addAndArmGenerations (generations);
    logger().logInfo ("CreateFromScratch: Loaded " + juce::String ((int) clips.size()) + " generation(s)");
}

//==============================================================================
// The saved timing and the history.

void MasterInputController::writeInputTiming()
{
    processor.setMasterInputTiming (roll.getModel().getLengthSeconds(), roll.getModel().getLoopStart(), roll.getModel().getLoopEnd());
}

void MasterInputController::addHistoryEntry (const juce::MidiBuffer& midi, double tempo, const juce::String& source,
                                             const juce::String& name, double loopStart, double loopEnd)
{
    auto& settings = *SettingsManager::getInstance();
    settings.addMidiHistoryEntry (midi, processor.getUsableSampleRate(), usableTempo (tempo), source, name, loopStart, loopEnd);

    // A duplicate is not added; the newest entry then holds this same phrase.
    const auto history = settings.getMidiHistory();
    // The newest entry stands first. Its timestamp identifies this input's entry from now on, and
    // 0 means there is none.
    inputHistoryTimestamp = history.isEmpty() ? 0 : history.getReference (0).timestamp;
}

// Sends a changed loop to three places: the playing phrase, the saved timing and the input's
// history entry.
void MasterInputController::loopRegionChanged()
{
    const double a = roll.getModel().getLoopStart(), b = roll.getModel().getLoopEnd();
    processor.restartMasterPhraseOnLoop (roll.getLoopRegionMidiData(), b - a);
    processor.setMasterInputLoop (a, b);

    if (std::isfinite (a) && std::isfinite (b) && a >= 0.0 && a <= b && inputHistoryTimestamp != 0)
        writeLoopToInputEntry (a, b);
}

void MasterInputController::writeLoopToInputEntry (double loopStart, double loopEnd)
{
    auto& settings = *SettingsManager::getInstance();
    bool changed = false;
    {
        const juce::ScopedLock lock (settings.getLock());
        auto& root = settings.getConfigData();
        auto history = root.getProperty ("midiHistory", {});
        if (auto* entries = history.getArray())
        {
            for (auto& element : *entries)
            {
                auto* object = element.getDynamicObject();
                // The entry is found by its timestamp, because positions shift as newer entries
                // are added in front. An entry no longer in the list matches nothing, and then
                // nothing is saved.
                if (object == nullptr || (juce::int64) object->getProperty ("timestamp") != inputHistoryTimestamp)
                    continue;
                object->setProperty ("loopStart", loopStart);
                object->setProperty ("loopEnd", loopEnd);
                changed = true;
                break;
            }
            if (changed)
                if (auto* rootObject = root.getDynamicObject())
                    rootObject->setProperty ("midiHistory", history);
        }
    }
    if (changed)
        settings.save();
}

//==============================================================================
// The master phrase.

bool MasterInputController::isMasterPlayingOrPending() const
{
    // Both flags come from one snapshot, so they describe the same moment. The pending one covers
    // the time between asking for a start and the start itself.
    const auto playback = processor.getPlaybackSnapshot();
    return playback.master.playing || playback.masterStartPending;
}

void MasterInputController::startMasterFromButton()
{
    const double len = roll.getModel().getLoopLength();
    const double T = processor.getMasterTakeTempo();
    // A bar of four beats, used for the log only: at 120 BPM it is 2 seconds, so an 8 second loop
    // logs as 4.00 bars.
    const double bar = 240.0 / T;
    logger().logDebug ("PLAY: " + fixed (len / bar, 2) + " bars, tempo=" + fixed (T, 1));
    startMasterOnNextBar (len);
}

void MasterInputController::startMasterOnNextBar (double lengthSeconds)
{
    processor.requestAlignedPlayback (roll.getLoopRegionMidiData(), lengthSeconds);
}

bool MasterInputController::stopMaster()
{
    // Read before the stop, since the answer is about the time before it. A start that is still
    // pending does not count as playing.
    const bool wasPlaying = isMasterPlaying();
    processor.stopMasterPhrase();
    return wasPlaying;
}
