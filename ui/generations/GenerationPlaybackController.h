#pragma once

#include "core/processor/PlaybackSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class GenerationManager;
class OrvantisAudioProcessor;
struct Generation;

/** What plays from the generations table, and the one place that starts, arms, routes and stops
    it: a row's Play button and body click, Live Mode's clips, Play Selected, Stop All, a row's
    deletion and a loop edit all go through here, and so does the marker of the playing row.

    The rows and the panel ask; the controller talks to the processor and tells the table what
    changed through its callbacks, so no row writes the table. Message thread only. */
class GenerationPlaybackController
{
public:
    GenerationPlaybackController (GenerationManager&, OrvantisAudioProcessor&);

    /** Which row plays: a display index, or one of these. */
    static constexpr int nothingPlaying = -1;
    static constexpr int selectionPlaying = -2;
    static constexpr int liveClipsPlaying = -3;

    /** A row's loop as its piano roll holds it (deleted notes included). */
    struct Clip
    {
        juce::String generationId;
        juce::MidiBuffer midi;          ///< the loop region, shifted to start at 0
        double loopLengthSeconds = 0.0; ///< the loop's length; the clip's when no loop is set
        double sampleRate = 0.0;
        double loopStart = 0.0, loopEnd = 0.0;
    };

    /** How a row follows the playhead after a change that did not move the marker. */
    enum class Follow
    {
        restart,   ///< the playheads start over
        startLive, ///< a live clip started: the row follows its clip and pulses
        stop       ///< the row stops following and pulsing
    };

    /** When the table hears of a marker that was set. */
    enum class Refresh
    {
        whenMoved,
        always ///< the rows' looks are redrawn even when the marker stays (the processor changed)
    };

    //==============================================================================
    /** Playback started from the table (a row, Play Selected). */
    std::function<void()> onPlaybackStarted;
    /** That playback stopped. */
    std::function<void()> onPlaybackStopped;
    /** The playing row's marker moved: the rows' looks are stale. */
    std::function<void()> onPlayingRowChanged;
    /** One generation's row should follow the playhead differently. */
    std::function<void (const juce::String& generationId, Follow)> onFollowChanged;
    /** The rows' play looks may have changed without the marker moving. */
    std::function<void()> onLookChanged;

    //==============================================================================
    int getPlayingRow() const noexcept { return playingRow; }
    /** Moves the marker and tells the table. */
    void setPlayingRow (int displayIndex, Refresh = Refresh::whenMoved);
    /** Moves the marker during a rebuild, which redraws the rows itself. */
    void relocatePlayingRow (int displayIndex) noexcept { playingRow = displayIndex; }

    /** Routing: in receiver mode a generation plays on its receiver's slot (the processor's rule). */
    void setReceiverMode (bool on) noexcept;
    bool isReceiverMode() const noexcept;
    /** The slot a generation plays on: its receiver's slot in receiver mode, else -1. */
    int slotFor (const Generation&) const;
    /** The slot a row's piano roll previews its notes on: like slotFor, from the processor's registry. */
    int previewSlotFor (const juce::String& receiverUuid) const;

    bool isLiveMode() const;
    /** Live Mode switched: in Live Mode no row carries the marker. */
    void setLiveMode (bool on);

    //==============================================================================
    /** Reads the processor's playback once for the rows' looks that follow (a rebuild, a poll). */
    void refreshSnapshot();

    /** Whether a row shows the playing look, by the last snapshot: it carries the marker, or its generation plays
        as a live clip, as the processor's generation or as part of the selection. */
    bool showsPlaying (int displayIndex, const Generation&) const;
    /** The row's Play button shows the playing look. */
    bool isPlayingHere (int displayIndex, const Generation&) const;
    /** The generation waits armed for its start. */
    bool isArmed (const juce::String& generationId) const;
    /** The id the row's playheads follow: the generation's own in Live Mode, else none. */
    juce::String followedIdFor (const Generation&) const;

    //==============================================================================
    /** A row's Play button outside Live Mode: stops the row when it plays, else starts its loop
        in place of whatever plays. */
    void togglePlay (int displayIndex, const Clip&);
    /** A row's Play button in Live Mode: starts or stops the row's clip beside the others. */
    void toggleLiveClip (int displayIndex, const Clip&);
    /** A row's body click: arms its loop, taking over at once while another generation plays. */
    void arm (int displayIndex, const Clip&);
    /** Arms a generation again after its routing changed: from its row's loop, or from its
        stored loop when no row shows it. */
    void rearm (const Generation&, const Clip* shownClip);
    /** A row's loop region changed: a live clip takes the new loop at once, the playing
        generation at its next bar line. */
    void loopChanged (int displayIndex, const Clip&);
    /** A row's receiver chip: the generation is routed, and a playing or armed one moves with it. */
    void route (int displayIndex, const Clip&, const juce::String& receiverUuid);
    /** The generation that plays now moves to this receiver's slot (empty: the own output). */
    void routePlayingTo (const juce::String& receiverUuid);
    /** A row's Delete, before the generation goes: its playback stops, other playback goes on. */
    void generationDeleting (int displayIndex, const juce::String& generationId);

    /** Play Selected's click: stops the selection when it plays, else starts the ticked ones. */
    void playOrStopSelected();
    /** Stop All: every playback stops, the receivers and the host are silenced. */
    void stopAll();
    /** The master stopped: the generations stop with it. */
    void stopWithMaster();

    /** The panel's poll: moves the marker to the generation the processor plays (a start that
        was armed may have happened meanwhile) among the generations shown (the favourites only,
        or all), and takes it off when the processor's playback ended. Returns whether Play
        Selected shows its Stop look. */
    bool followProcessor (bool favoritesOnly);

    OrvantisAudioProcessor& getProcessor() noexcept { return processor; }

private:
    int displayIndexOf (const juce::String& generationId, bool favoritesOnly) const;
    void notifyStarted();
    void notifyStopped();
    void armClip (const Generation&, const Clip&);
    bool isGenerationPlaybackActive() const;
    double processorRate() const;

    GenerationManager& manager;
    OrvantisAudioProcessor& processor;
    PlaybackSnapshot snapshot;
    int playingRow = nothingPlaying;
    bool wasPlaybackActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationPlaybackController)
};
