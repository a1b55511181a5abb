/*
 * Turns MIDI events into notes and paints them as bars with a loop shade and a playhead. Both
 * setters clear the notes, pair note-ons with note-offs through `readEvent`, and give notes left
 * open a length of their own, while `addNote` gathers the pitch range and length that `paint`
 * scales by. Beside this, the timer updates `playheadProgress`, which decides whether a playhead
 * shows, and `paintedPlayheadProgress` works out where. The loop bounds have to be in the notes'
 * time unit, as both lie on one axis.
 */
#include "ui/views/Thumbnail.h"

#include "algorithms/toolkit/MidiByteRules.h"
#include "core/processor/PluginProcessor.h"
#include "ui/views/NotePainting.h"
#include "ui/views/OpenNoteQueues.h"
#include "ui/views/PlayheadRenderer.h"
#include "ui/views/ProcessorPlayback.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double closedAtOnceSeconds = 0.1;
constexpr double openNoteSeconds = 0.25;
constexpr float progressEpsilon = 0.001f;

/** Reads the notes of one stream of events with a queue per channel and pitch. */
template <typename AddNote>
void readEvent (OpenNoteQueues& open, const juce::uint8* data, int numBytes, double time, double zeroLength, AddNote&& add)
{
    if (! MidiByteRules::isWellFormedNote (data, numBytes))
        return;

    const auto channel = (data[0] & 0x0f) + 1;
    const auto pitch = (int) data[1];
    const auto velocity = (int) data[2];

    // A note-on with velocity 0 counts as a note-off and goes on to the closing part below.
    if ((data[0] & 0xf0) == 0x90 && velocity > 0)
    {
        open.open (channel, pitch, time, velocity);
        return;
    }

    OpenNoteQueues::OpenNote note;
    // Equal pitches on one channel close in the order they began, and a note-off with no open note
    // is dropped.
    if (open.closeOldest (channel, pitch, note))
    {
        // The tracks of a file are read one after another into the same queues, so a note-off can
        // lie at or before the start; such a note gets the caller's `zeroLength`.
        const auto duration = time - note.start;
        add ({ note.start, duration > 0.0 ? duration : zeroLength, pitch, note.velocity / 127.0f, channel });
    }
}

/** The piano roll's note look without selection states. */
void paintBar (juce::Graphics& g, juce::Rectangle<float> bar, float velocity)
{
    g.setGradientFill (NotePainting::shading (NotePainting::velocityBlue (velocity), velocity, bar.getY(), bar.getBottom()));
    g.fillRect (bar);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawRect (bar, 0.5f);
}
} // namespace

Thumbnail::Thumbnail()
{
    setSize (150, 80);
}

Thumbnail::~Thumbnail()
{
    stopTimer();
}

void Thumbnail::clearNotes()
{
    notes.clearQuick();
    totalLength = 0.0;
    // The range starts inverted so that the first note sets both ends.
    minPitch = 127;
    maxPitch = 0;
}

void Thumbnail::addNote (const Note& note)
{
    notes.add (note);
    minPitch = juce::jmin (minPitch, note.pitch);
    maxPitch = juce::jmax (maxPitch, note.pitch);
    totalLength = juce::jmax (totalLength, note.startTime + note.duration);
}

void Thumbnail::setMidiBuffer (const juce::MidiBuffer& midi, double sampleRate, double)
{
    clearNotes();
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    OpenNoteQueues open;
    const auto add = [this] (const Note& note) { addNote (note); };
    for (const auto metadata : midi)
        readEvent (open, metadata.data, metadata.numBytes, metadata.samplePosition / rate, closedAtOnceSeconds, add);

    open.forEachStillOpen (
        [this] (const OpenNoteQueues::OpenNote& note) {
            addNote ({ note.start, openNoteSeconds, note.pitch, note.velocity / 127.0f, note.channel });
        });

    repaint();
}

void Thumbnail::setMidiFile (const juce::MidiFile& file)
{
    clearNotes();
    // JUCE gives a positive value for ticks per quarter note and a negative one for SMPTE frames.
    const auto ticksPerQuarter = (int) file.getTimeFormat();
    if (ticksPerQuarter <= 0)
    {
        repaint();
        return;
    }

    OpenNoteQueues open;
    const auto add = [this] (const Note& note) { addNote (note); };
    double lastEventTick = 0.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        for (const auto* holder : *track)
            readEvent (open, holder->message.getRawData(), holder->message.getRawDataSize(), holder->message.getTimeStamp(),
                       (double) (ticksPerQuarter / 4), add);

        if (track->getNumEvents() > 0)
            lastEventTick = juce::jmax (lastEventTick, track->getEventTime (track->getNumEvents() - 1));
    }

    open.forEachStillOpen (
        [this, ticksPerQuarter] (const OpenNoteQueues::OpenNote& note) {
            addNote ({ note.start, (double) ticksPerQuarter, note.pitch, note.velocity / 127.0f, note.channel });
        });

    // The clip runs to the last event of any track, so notes ending at 1440 before an end event at
    // 1920 leave a gap at the right. A note left open may reach past that event, and `paint` cuts
    // its bar at the edge.
    if (! notes.isEmpty() && lastEventTick > 0.0)
        totalLength = lastEventTick;

    repaint();
}

double Thumbnail::timeAxisLength() const
{
    // A loop reaching past the clip stretches the axis: 4 s of notes with a loop of 2 to 6 give 6,
    // with 1 to 3 they give 4.
    return (loopEnd > loopStart && loopEnd > totalLength) ? loopEnd : totalLength;
}

void Thumbnail::resized()
{
    repaint();
}

void Thumbnail::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.fillAll (juce::Colour (0xff1a1a1a));

    const auto axis = timeAxisLength();
    if (! notes.isEmpty() && totalLength > 0.0 && minPitch <= maxPitch && w > 0 && h > 0)
    {
        // Leaves two semitones above and below: a single pitch of 60 gives 62 to 58, and at 80
        // pixels high its line is 2 / 4 * 79, rounded down to 39.
        const auto top = juce::jmin (maxPitch, 125) + 2;
        const auto bottom = juce::jmax (minPitch, 2) - 2;
        const auto range = juce::jmax (1, top - bottom);

        std::vector<juce::Rectangle<int>> bars;
        bars.reserve ((size_t) notes.size());
        for (const auto& note : notes)
        {
            auto x = (int) std::floor (note.startTime / axis * w);
            const auto xEnd = (int) std::floor ((note.startTime + note.duration) / axis * w);
            const auto noteW = juce::jmax (2, xEnd - x);
            auto y = (int) std::floor ((double) (top - note.pitch) / range * (h - 1));
            x = juce::jlimit (0, w - 1, x);
            y = juce::jlimit (0, h - 1, y);
            const auto barH = juce::jmin (3, h - y);
            bars.emplace_back (x, y - barH / 2, juce::jmin (noteW, w - x), barH);
        }

        // A bar that a later one of its line covers from the same column to at least its own
        // end never shows and is left out: a paint draws at most one bar per column and line,
        // however many notes overlap.
        std::vector<bool> hidden (bars.size(), false);
        std::vector<std::pair<int, int>> coverOfLine ((size_t) h, { -1, -1 }); // column, right edge
        // Goes backwards so that each bar meets the bars painted after it. A bar from 10 to 20 is
        // hidden by a later one from 10 to 30, but the longer one stays when it comes first.
        for (auto i = bars.size(); i-- > 0;)
        {
            // Top plus half the height gives back the note's `y` for heights 1 to 3, undoing the
            // centring above.
            auto& cover = coverOfLine[(size_t) juce::jlimit (0, h - 1, bars[i].getY() + bars[i].getHeight() / 2)];
            if (cover.first == bars[i].getX())
            {
                hidden[i] = cover.second >= bars[i].getRight();
                cover.second = juce::jmax (cover.second, bars[i].getRight());
            }
            else
            {
                cover = { bars[i].getX(), bars[i].getRight() };
            }
        }

        // `bars` and `notes` share their indices, which is why hidden bars are flagged and not
        // removed.
        for (size_t i = 0; i < bars.size(); ++i)
            if (! hidden[i])
                paintBar (g, bars[i].toFloat(), notes.getReference ((int) i).velocity);
    }

    if (loopEnd > loopStart && totalLength > 0.0 && (loopStart > 0.0 || loopEnd < totalLength - 0.001))
    {
        // Equals `timeAxisLength` for a valid loop, so the shade lines up with the bars.
        const auto scale = juce::jmax (loopEnd, totalLength);
        const auto xs = (int) std::floor (w * loopStart / scale);
        const auto xe = (int) std::floor (w * loopEnd / scale);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, 0, xs, h);
        g.fillRect (xe, 0, w - xe, h);
        NotePainting::fillLoopRegion (g, juce::Rectangle<int> (xs, 0, xe - xs, h).toFloat());
    }

    if (playheadProgress >= 0.0f && playheadProgress <= 1.0f)
        PlayheadRenderer::paint (g, juce::Rectangle<int> (2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4)).toFloat(),
                                 paintedPlayheadProgress(), PlayheadRenderer::loopStyle);
}

float Thumbnail::paintedPlayheadProgress() const
{
    auto progress = playheadProgress;
    if (processor == nullptr)
        return progress;

    auto time =
        generationId.isNotEmpty() ? processor->getLivePlaybackTimeForGenId (generationId) : processor->getCurrentPlaybackTimeSeconds();
    const auto axis = timeAxisLength();
    if (time >= 0.0 && axis > 0.0)
    {
        // With a loop of 1 to 3 on an axis of 4, a time of 5 folds to 1 and paints at (1 + 1) / 4
        // = 0.5.
        if (loopEnd - loopStart > 0.001)
            time = std::fmod (time, loopEnd - loopStart);
        progress = (float) juce::jlimit (0.0, 1.0, (loopStart + time) / axis);
    }
    return progress;
}

void Thumbnail::timerCallback()
{
    if (processor == nullptr)
    {
        stopFollowing();
        return;
    }

    float progress = -1.0f;
    if (generationId.isNotEmpty())
    {
        progress = processor->getLiveProgressForGenId (generationId);
        // Here a negative progress means the end, whereas the armed case below keeps waiting on
        // one.
        if (progress < 0.0f)
        {
            stopFollowing();
            return;
        }
    }
    else
    {
        const auto playback = processor->getPlaybackSnapshot();
        if (! ProcessorPlayback::isGenerationPlaybackActive (playback))
        {
            stopFollowing();
            return;
        }

        // Not started yet (length unknown, or the streams wait for their bar): no change.
        progress = ProcessorPlayback::armedOrParallelProgress (playback);
        if (progress < 0.0f)
            return;
    }

    if (std::abs (progress - playheadProgress) > progressEpsilon)
    {
        playheadProgress = progress;
        repaint();
    }
}

void Thumbnail::stopFollowing()
{
    stopTimer();
    // The owner has to set these again before restarting the timer, as a tick without a processor
    // stops it at once.
    processor = nullptr;
    generationId.clear();
    playheadProgress = -1.0f;
    repaint();
}
